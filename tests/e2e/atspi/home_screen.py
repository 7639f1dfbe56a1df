#!/usr/bin/python3
"""The home screen of the real application, driven through the accessibility tree.

One run with two simulated cameras, drawn with OpenGL so the previews show video: a
photo at once and one after the 2 s delay, a 3 s recording that ffprobe can read, the
album button naming the newest item, the album listing the three, the second camera
chosen in the device pop-up, a camera unplugged in the middle of a recording (the
recording kept, the preview moving to the other camera, the no-camera picture when both
are gone, the preview back when one is plugged in again), and the window closed the way a
window manager closes it (WM_DELETE_WINDOW), after which the process ends. Screenshots
with a camera, while recording, during a countdown and without a camera are kept in
OUTPUT_DIR.

    home_screen.py VIDORA OUTPUT_DIR
"""

import ctypes
import fnmatch
import json
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import vidora_e2e as e2e  # noqa: E402


def media(session, pattern):
    """The files under the session's data folder (~/.local/share, where the media
    folder is; the cache's working copies of videos stay out) whose names match
    `pattern`, sorted."""
    found = []
    for folder, _dirs, files in os.walk(os.path.join(session.home, ".local", "share")):
        found += [os.path.join(folder, f) for f in fnmatch.filter(files, pattern)]
    return sorted(found)


def wait_new(session, pattern, before, what, timeout=None):
    """Waits for a file matching `pattern` that was not in `before`; answers its path."""
    def probe():
        fresh = [p for p in media(session, pattern) if p not in before and os.path.getsize(p) > 0]
        return fresh[0] if fresh else None
    return e2e.wait_until(probe, what, timeout, describe=lambda: "files: %s" % (media(session, "Photo_*") + media(session, "Video_*")))


def playable(path):
    """(frames, seconds) of a video as ffprobe counts them."""
    r = subprocess.run(["ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                        "stream=nb_read_frames:format=duration", "-of", "json", path],
                       capture_output=True, text=True, timeout=60)
    e2e.check(r.returncode == 0, "ffprobe to read %s" % path, r.stderr.strip())
    info = json.loads(r.stdout)
    frames = int(info.get("streams", [{}])[0].get("nb_read_frames", 0) or 0)
    seconds = float(info.get("format", {}).get("duration", 0) or 0)
    return frames, seconds


def check_video(path, report, label):
    frames, seconds = playable(path)
    report.append("%s: %s, %d frames, %.2f s" % (label, os.path.basename(path), frames, seconds))
    e2e.check(frames >= 60 or seconds >= 2.0, "%s playable with >= 60 frames or >= 2 s" % label,
              "%d frames, %.2f s" % (frames, seconds))


def wait_stable_file(path, seconds=1.0):
    """Waits until the file's size holds still for `seconds` (a video being finished)."""
    last = [-1, time.monotonic()]

    def probe():
        size = os.path.getsize(path) if os.path.exists(path) else -1
        if size != last[0]:
            last[0], last[1] = size, time.monotonic()
            return False
        return size > 0 and time.monotonic() - last[1] >= seconds
    e2e.wait_until(probe, "%s to be written out" % path)


def send_wm_delete(display, window):
    """Asks the window to close the way a window manager does: a WM_PROTOCOLS client
    message carrying WM_DELETE_WINDOW (the screen has no window manager)."""
    x11 = ctypes.CDLL("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]

    class ClientMessage(ctypes.Structure):
        _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                    ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                    ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]

    class Event(ctypes.Union):  # XEvent: 24 longs
        _fields_ = [("message", ClientMessage), ("pad", ctypes.c_long * 24)]

    dpy = x11.XOpenDisplay(display.encode())
    e2e.check(dpy, "a connection to the X server %s" % display)
    try:
        event = Event()
        event.message.type = 33  # ClientMessage
        event.message.window = int(window)
        event.message.message_type = x11.XInternAtom(dpy, b"WM_PROTOCOLS", 0)
        event.message.format = 32
        event.message.data[0] = x11.XInternAtom(dpy, b"WM_DELETE_WINDOW", 0)
        event.message.data[1] = 0  # CurrentTime
        e2e.check(x11.XSendEvent(dpy, int(window), 0, 0, ctypes.byref(event)) != 0, "XSendEvent to send the close")
        x11.XFlush(dpy)
    finally:
        x11.XCloseDisplay(dpy)


def test(make):
    report = []
    one, two = e2e.virtual_device_id(1), e2e.virtual_device_id(2)
    with make(args=["--virtual-cameras", "2"], language="en", quick_backend=None) as session:
        # One camera selected and streaming; the selector names it.
        first = session.frames_advance({"selected": one, "streaming": "1"})
        nobody = session.selector_name(session.says("noDevice"))
        selector = session.name_of(session.selector_name(), accept=lambda n: n != nobody,
                                   what="the selector to name a camera")
        report.append("start: %s, camera %s, %s frames" % (selector, first["camera"], first["frames"]))
        session.screenshot("with_camera")

        # A photo at once.
        captures = media(session, "Photo_*.png") + media(session, "Video_*.mp4")
        e2e.check(not captures, "no photo or video at start", str(captures))
        before = media(session, "Photo_*.png")
        pressed = time.monotonic()
        session.press(session.says("takePhoto"))
        photo1 = wait_new(session, "Photo_*.png", before, "a Photo_*.png after 'Take photo'", timeout=10)
        report.append("photo, no delay: %s after %.1f s" % (os.path.basename(photo1), time.monotonic() - pressed))

        # The 2 s delay, then a photo: the countdown shows first.
        delay, off, two_s = session.delay_prefix(), session.says("photoDelayOff"), session.says("photoDelaySeconds", 2)
        e2e.check(session.name_of(delay) == off, "the delay off at start", session.name_of(delay))
        for _ in range(4):
            if session.name_of(delay) == two_s:
                break
            session.press(delay, prefix=True)
        session.name_of(delay, accept=lambda n: n == two_s, what="the delay at 2 s")
        before = media(session, "Photo_*.png")
        asked = time.monotonic()  # the countdown cannot start before this
        session.press(session.says("takePhoto"))
        pressed = time.monotonic()
        time.sleep(0.5)
        session.screenshot("countdown")
        early = [p for p in media(session, "Photo_*.png") if p not in before]
        listed = time.monotonic() - asked
        # A loaded machine may take long to press and to take the screenshot: the listing
        # proves something only while it ended inside the countdown.
        if listed < 1.8:
            e2e.check(not early, "no photo yet %.1f s into the 2 s countdown" % listed, str(early))
        photo2 = wait_new(session, "Photo_*.png", before, "a second Photo_*.png after the countdown", timeout=10)
        waited = time.monotonic() - pressed
        report.append("photo, 2 s delay: %s after %.1f s" % (os.path.basename(photo2), waited))
        e2e.check(waited >= 1.5, "the delayed photo no sooner than the countdown", "%.1f s" % waited)
        # Back to no delay for the rest.
        while session.name_of(delay) != off:
            session.press(delay, prefix=True)

        # A 3 s recording, with a picture while it runs.
        before = media(session, "Video_*.mp4")
        session.press(session.says("record"))
        session.find(session.says("stopRecording"))
        time.sleep(1.5)
        session.screenshot("recording")
        time.sleep(1.5)
        session.press(session.says("stopRecording"))
        session.find(session.says("record"))
        video1 = wait_new(session, "Video_*.mp4", before, "a Video_*.mp4 after the recording")
        wait_stable_file(video1)
        check_video(video1, report, "3 s recording")

        # The album button names the newest item.
        album = session.text("LanguageIntl.album")
        node = session.find(album)
        newest = os.path.basename(video1)
        e2e.wait_until(lambda: session.find(album).description == newest,
                       "the album button described as %r" % newest, describe=lambda: repr(session.find(album).description))
        report.append("album button: name %r, description %r" % (node.name, session.find(album).description))

        # The album lists the two photos and the video; back home.
        session.press(album)
        for path, kind in ((photo1, session.says("photo")), (photo2, session.says("photo")),
                           (video1, session.says("video"))):
            tile = session.find(os.path.basename(path), role="list item")
            e2e.check(tile.description == kind, "the tile of %s described as %s" % (os.path.basename(path), kind),
                      tile.description)
        tiles = [c.name for c in session.controls("list item")]
        report.append("album tiles: %s" % ", ".join(tiles))
        e2e.check(len(tiles) == 3, "three tiles in the album", str(tiles))
        session.press(session.says("back"))
        session.find(session.says("takePhoto"))

        # The second camera from the device pop-up.
        rows = session.open_pop(session.selector_name())
        report.append("device pop-up rows: %s" % ", ".join(rows))
        e2e.check(len(rows) == 2, "two rows in the device pop-up", str(rows))
        session.press(rows[1])
        second = session.frames_advance({"selected": two, "streaming": "1"})
        e2e.check(second["camera"] != first["camera"], "another capture device for camera 2", second["camera"])
        session.name_of(session.selector_name(), accept=lambda n: n.endswith(rows[1]),
                        what="the selector to name %r" % rows[1])
        report.append("chose %r: camera %s, %s frames" % (rows[1], second["camera"], second["frames"]))

        # Camera 2 unplugged while recording: the recording is kept, the preview moves on.
        before = media(session, "Video_*.mp4")
        session.press(session.says("record"))
        session.find(session.says("stopRecording"))
        time.sleep(3)
        session.command("unplug", "2")
        moved = session.frames_advance({"selected": one, "streaming": "1"})
        session.find(session.says("record"))
        video2 = wait_new(session, "Video_*.mp4", before, "the cut-off recording kept as a Video_*.mp4")
        wait_stable_file(video2)
        check_video(video2, report, "recording cut off by the unplug")
        report.append("after unplugging camera 2: selected camera 1 again, %s frames" % moved["frames"])

        # Both gone: the no-camera picture; camera 1 back: its preview returns.
        session.command("unplug", "1")
        session.name_of(session.selector_name(), accept=lambda n: n == nobody,
                        what="the selector to say no device")
        nodevice = session.status()
        e2e.check(nodevice.get("streaming") != "1", "no stream without cameras", str(nodevice))
        session.screenshot("no_camera")
        report.append("no camera: status %s" % " ".join("%s=%s" % kv for kv in nodevice.items()))
        answer = session.command("plug")
        e2e.check(answer.startswith("plugged "), "a camera plugged back", answer)
        number = int(answer.split()[1])
        back = session.frames_advance({"selected": e2e.virtual_device_id(number), "streaming": "1"})
        report.append("%s: preview back, %s frames" % (answer, back["frames"]))

        # Closed like a window manager closes it: the process ends.
        process = session.app_process
        send_wm_delete(session.desktop.display, session.window_id())
        closed = time.monotonic()
        try:
            status = process.wait(timeout=2 * e2e.TIMEOUT_SCALE)
        except subprocess.TimeoutExpired:
            raise e2e.Failure("the application to end within %.0f s of the window's close" % (2 * e2e.TIMEOUT_SCALE),
                              "still running")
        report.append("window closed: exit status %s after %.2f s" % (status, time.monotonic() - closed))
        e2e.check(status == 0, "exit status 0 after the window's close", str(status))
    print("\n".join(report))
    with open(os.path.join(sys.argv[2], "home_screen.txt"), "w", encoding="utf-8") as f:
        f.write("\n".join(report) + "\n")
    print("home screen: passed")


if __name__ == "__main__":
    sys.exit(e2e.run(test))
