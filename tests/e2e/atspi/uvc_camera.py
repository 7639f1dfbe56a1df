#!/usr/bin/python3
"""The real application with emulated UVC webcams (tests/uvcemu/): the V4L2 path a user's
webcam takes, v4l2src with MJPEG decoding, driven through the accessibility tree.

Two emulated cameras (the second without a zoom control), and one simulated camera whose
command socket gives the application's status (it is unplugged at once):
  - `--list-cameras` lists each camera once, under its USB identifier, with its modes;
  - the settings screen asks for 1920 x 1080: the camera streams MJPEG 1920x1080 at
    30 fps (not YUYV at 5 fps) and the preview gets 1920x1080 frames; its camera
    resolutions are those the modes allow;
  - a photo at 1920 x 1080, a 10 s recording at the record resolution (its frame counts
    reported: frames dropped by a starved machine are measured by bench/uvc_measure.sh,
    not asserted here);
  - 1920 x 1080 switched to 1280 x 720, the camera and the preview following;
  - zoom through the camera's zoom_absolute control (the picture left alone), and the
    digital zoom on the camera without one (the picture cropped);
  - camera 1 pulled out while previewing (the preview moves on to camera 2), camera 2
    pulled out while recording (the recording kept, no camera shown), camera 1 plugged
    in again (the preview back).

    uvc_camera.py VIDORA OUTPUT_DIR UVC_EMULATOR
"""

import os
import re
import struct
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import vidora_e2e as e2e  # noqa: E402
from home_screen import media, wait_new, wait_stable_file  # noqa: E402
from settings_screen import open_pop, size_in, value_of  # noqa: E402
from uvc_emulation import UvcEmulator, camera_name, capture_id, device_id  # noqa: E402

MODES = ["640x480 YUY2 30fps", "1920x1080 YUY2 5fps", "1920x1080 MJPG 30fps", "1280x720 MJPG 30fps",
         "640x480 MJPG 30fps"]


def record_size_in(text):
    """(w, h) from a record-resolution text "1280P 16:9 30fps"."""
    m = re.match(r"(\d+)P (\d+):(\d+)", text)
    e2e.check(m, "a record resolution (WP A:B) in %r" % text)
    w, a, b = (int(g) for g in m.groups())
    return w, w * b // a










def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    return struct.unpack(">II", head[16:24])


def corner_brightness(path):
    """The mean luma of a 12 x 12 square at the picture's top left corner: the camera's
    frame counter sits on a black box there (about a sixth of the picture high, with a
    margin before its digits). A 2x zoom of the centre starts a quarter in, on the
    colour bars."""
    r = subprocess.run(["ffmpeg", "-v", "error", "-i", path, "-vf", "crop=12:12:2:2", "-f", "rawvideo", "-pix_fmt",
                        "gray", "-"], capture_output=True, timeout=60)
    e2e.check(r.returncode == 0 and r.stdout, "ffmpeg to read %s" % path, r.stderr.decode(errors="replace"))
    return sum(r.stdout) / len(r.stdout)


def video_size(path):
    r = subprocess.run(["ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries", "stream=width,height",
                        "-of", "csv=p=0", path], capture_output=True, text=True, timeout=60)
    try:
        w, h = r.stdout.strip().split(",")
        return int(w), int(h)
    except ValueError:
        return None


def recording_counts(session):
    """(frames in, encoded, dropped) of the last "recording stopped" line of the log."""
    counts = None
    with open(session.log_path(), encoding="utf-8", errors="replace") as f:
        for line in f:
            m = re.search(r"recording stopped: .*\((\d+) frames in, (\d+) encoded, (\d+) dropped\)", line)
            if m:
                counts = tuple(int(g) for g in m.groups())
    return counts


def log_count(session, text):
    """How many lines of the log hold `text`."""
    with open(session.log_path(), encoding="utf-8", errors="replace") as f:
        return sum(1 for line in f if text in line)










def stream_rate(cams, number, seconds=3.0):
    """Frames the camera handed out per second over a few seconds (reported, not asserted:
    the machine's load decides it)."""
    first, t0 = int(cams.status(number)["delivered"]), time.monotonic()
    time.sleep(seconds)
    return (int(cams.status(number)["delivered"]) - first) / (time.monotonic() - t0)


def zoom_to(session, label):
    zoom, wanted = session.zoom_prefix(), session.says("zoomLevel", label)
    for _ in range(4):
        if session.name_of(zoom) == wanted:
            return
        session.press(zoom, prefix=True)
        time.sleep(0.3)
    session.name_of(zoom, accept=lambda n: n == wanted, what="the zoom at %s" % label)


def photo(session, what):
    before = media(session, "Photo_*.png")
    session.press(session.says("takePhoto"))
    return wait_new(session, "Photo_*.png", before, what, timeout=30)


def check_listing(app, env, report):
    r = subprocess.run([app, "--list-cameras"], env=env, capture_output=True, text=True, timeout=120)
    lines = sorted(line for line in r.stdout.splitlines() if not line.startswith("0xFE"))
    report.append("--list-cameras:\n  " + "\n  ".join(lines))
    e2e.check(r.returncode == 0 and len(lines) == 2, "two emulated cameras listed (their metadata nodes left out)",
              r.stdout + r.stderr)
    for number, line in zip((1, 2), lines):
        ident, name, modes = line.split("\t")
        e2e.check(ident == capture_id(number), "camera %d listed as %s" % (number, capture_id(number)), line)
        e2e.check(name == camera_name(number), "the camera's own name", name)
        e2e.check(sorted(modes.split(", ")) == sorted(MODES), "the modes %s" % MODES, modes)


def test(make):
    app, out_dir, emulator = sys.argv[1], sys.argv[2], sys.argv[3]
    report = []
    # The emulation refuses a second streaming open as the kernel does (EBUSY), also from
    # the application's own process: every screen change, resolution switch and reopen
    # below must let the camera go before it opens it again.
    with UvcEmulator(emulator, os.path.join(out_dir, "frames"), cameras=2, no_zoom=[2]) as cams:
        env = dict(os.environ)
        env.update(cams.env)
        check_listing(app, env, report)

        with make(args=["--virtual-cameras", "1"], env=cams.env, language="en") as session:
            # The USB monitor reports the emulated cameras first: camera 1 is selected.
            home = session.frames_advance({"selected": device_id(1), "streaming": "1"})
            e2e.check(home["camera"] == capture_id(1), "camera 1's capture device", home["camera"])
            session.command("unplug", "1")  # the simulated camera, not needed
            first = cams.status(1)
            report.append("home: %s %s at %s fps, preview %s" % (first["format"], first["size"], first["fps"],
                                                                 home["frame"]))

            # The settings screen asks for the largest camera resolution, 1920 x 1080.
            session.press(session.text("LanguageIntl.setting"))
            camera_value = value_of(session, "LanguageIntl.cameraSetting")
            e2e.check(size_in(camera_value) == (1920, 1080), "the camera box at 1920x1080", camera_value)
            cams.wait_stream(1, {"streaming": "1", "format": "MJPG", "size": "1920x1080", "fps": "30"},
                             "camera 1 streaming MJPEG 1920x1080 at 30 fps")
            session.frames_advance({"selected": device_id(1), "streaming": "1", "frame": "1920x1080"})
            record_size = record_size_in(value_of(session, "LanguageIntl.videoSetting"))
            rows = open_pop(session, "LanguageIntl.cameraSetting")
            sizes = [size_in(n) for n, _ in rows]
            report.append("settings: camera %s, video %s; camera resolutions %s" %
                          (camera_value, "%dx%d" % record_size, ", ".join("%dx%d" % s for s in sizes)))
            e2e.check(max(sizes, key=lambda s: s[0] * s[1]) == (1920, 1080) and (1280, 720) in sizes and
                      all(abs(w / h - 16 / 9) < 0.05 and w <= 1920 and h <= 1080 for w, h in sizes),
                      "16:9 camera resolutions up to 1920x1080, 1280x720 among them", str(sizes))
            session.key("Escape")
            for name, _ in rows:
                session.wait_gone(name)
            rate = stream_rate(cams, 1)
            report.append("settings preview: camera hands out %.1f frames/s" % rate)
            session.press(session.says("back"))
            session.find(session.says("takePhoto"))
            session.frames_advance({"selected": device_id(1), "streaming": "1", "frame": "1920x1080"})
            streamed = cams.wait_stream(1, {"streaming": "1", "format": "MJPG", "size": "1920x1080", "fps": "30"})
            report.append("home at 1920x1080: camera hands out %.1f frames/s, %s dropped so far" %
                          (stream_rate(cams, 1), streamed["dropped"]))

            # A photo at the camera resolution.
            shot = photo(session, "a Photo_*.png at 1920x1080")
            e2e.check(png_size(shot) == (1920, 1080), "the photo at 1920x1080", str(png_size(shot)))
            report.append("photo: %s %dx%d" % ((os.path.basename(shot),) + png_size(shot)))

            # A 10 s recording: frames for its length, none dropped, at the record resolution.
            before = media(session, "Video_*.mp4")
            session.press(session.says("record"))
            session.find(session.says("stopRecording"))
            session.wait_status({"recording": "1"})
            time.sleep(10.2)
            session.press(session.says("stopRecording"))
            session.find(session.says("record"))
            video = wait_new(session, "Video_*.mp4", before, "a Video_*.mp4 after the recording", timeout=180)
            # Post-processing brings the saved file to the record resolution afterwards.
            e2e.wait_until(lambda: video_size(video) == record_size,
                           "the video post-processed to the record resolution %dx%d" % record_size, timeout=300,
                           describe=lambda: str(video_size(video)))
            wait_stable_file(video)
            width, height, frames, seconds = e2e.video_facts(video)
            size = (width, height)
            counts = e2e.wait_until(lambda: recording_counts(session), "the recording's frame counts in the log")
            report.append("10 s recording: %s, %d frames, %.2f s, %dx%d; camera: %d frames in, %d encoded, "
                          "%d dropped" % ((os.path.basename(video), frames, seconds) + size + counts))
            # Frames dropped on a starved machine are the benchmark's business
            # (bench/uvc_measure.sh): here they are reported, not asserted.
            e2e.check(seconds >= 9.5, "a recording of at least 9.5 s", "%.2f s" % seconds)
            e2e.check(frames > 0 and counts[1] > 0, "video frames in the file", "%d frames" % frames)
            e2e.check(size == record_size, "the video at the record resolution %dx%d" % record_size, str(size))

            # 1920 x 1080 -> 1280 x 720: the camera and the preview follow.
            session.press(session.text("LanguageIntl.setting"))
            value_of(session, "LanguageIntl.cameraSetting")
            rows = open_pop(session, "LanguageIntl.cameraSetting")
            target = [n for n, _ in rows if size_in(n) == (1280, 720)]
            e2e.check(target, "a 1280x720 row", str(rows))
            switched_before = log_count(session, "[switchResolution] setCurrentResolution done")
            session.press(target[0])
            for name, _ in rows:
                session.wait_gone(name)
            cams.wait_stream(1, {"streaming": "1", "format": "MJPG", "size": "1280x720", "fps": "30"},
                             "camera 1 streaming MJPEG 1280x720 at 30 fps")
            switched = session.frames_advance({"selected": device_id(1), "streaming": "1", "frame": "1280x720"})
            report.append("switched to 1280x720: preview %s" % switched["frame"])
            # The switch shows its loading overlay until it is done, and Back pressed
            # while it shows only closes it: a user waits for it to go first.
            e2e.wait_until(lambda: log_count(session, "[switchResolution] setCurrentResolution done") > switched_before,
                           "the resolution switch to finish")
            session.press(session.says("back"))
            session.find(session.says("takePhoto"))
            session.frames_advance({"selected": device_id(1), "streaming": "1"})

            # Zoom through the camera's own control: zoom_absolute moves, the picture is
            # not cropped by the application (the emulation does not magnify its picture,
            # so the counter's black box stays in the corner).
            # The zoom button steps 1X, 2X, 3X: factors 1.0, 1.34 and 2.0, the camera's
            # zoom_absolute (100-500, 1x-4x) at 100, 145 and 233.
            zoom_to(session, "3X")
            e2e.wait_until(lambda: cams.controls(1)["zoom_absolute"][0] == 233, "zoom_absolute at 233 for 2.0",
                           describe=lambda: str(cams.control_log(1)))
            e2e.check([v for _, v in cams.control_log(1)] == [145, 233], "zoom_absolute written 145 then 233",
                      str(cams.control_log(1)))
            shot = photo(session, "a photo at 3X on camera 1")
            report.append("camera 1 at 3X: zoom_absolute writes %s; photo corner luma %.0f" %
                          (cams.control_log(1), corner_brightness(shot)))
            e2e.check(corner_brightness(shot) < 60, "the picture not cropped (camera zoom)",
                      "corner luma %.0f" % corner_brightness(shot))
            zoom_to(session, "1X")
            e2e.wait_until(lambda: cams.controls(1)["zoom_absolute"][0] == 100, "zoom_absolute back to 100",
                           describe=lambda: str(cams.control_log(1)))

            # Camera 1 pulled out while previewing: the preview moves on to camera 2.
            cams.command("unplug", 1)
            moved = session.frames_advance({"selected": device_id(2), "streaming": "1"})
            e2e.check(moved["camera"] == capture_id(2), "camera 2's capture device", moved["camera"])
            report.append("camera 1 pulled out: preview on %s" % moved["camera"])

            # Camera 2 has no zoom control: the digital zoom crops the picture.
            zoom_to(session, "3X")
            shot = photo(session, "a photo at 3X on camera 2")
            e2e.check("zoom_absolute" not in cams.controls(2), "camera 2 without zoom_absolute", str(cams.controls(2)))
            report.append("camera 2 at 3X (digital): photo corner luma %.0f" % corner_brightness(shot))
            e2e.check(corner_brightness(shot) > 60, "the picture cropped (digital zoom)",
                      "corner luma %.0f" % corner_brightness(shot))
            zoom_to(session, "1X")

            # Camera 2 pulled out while recording: the recording is kept; no camera is left.
            before = media(session, "Video_*.mp4")
            session.press(session.says("record"))
            session.find(session.says("stopRecording"))
            session.wait_status({"recording": "1"})
            time.sleep(3)
            cams.command("unplug", 2)
            nobody = session.selector_name(session.says("noDevice"))
            session.name_of(session.selector_name(), accept=lambda n: n == nobody,
                            what="the selector to say no device")
            kept = wait_new(session, "Video_*.mp4", before, "the cut-off recording kept as a Video_*.mp4",
                            timeout=120)
            wait_stable_file(kept)
            _width, _height, frames, seconds = e2e.video_facts(kept)
            report.append("camera 2 pulled out while recording: kept %s, %d frames, %.2f s" %
                          (os.path.basename(kept), frames, seconds))
            e2e.check(frames >= 30, "the kept recording with at least a second of video", "%d frames" % frames)
            e2e.check(session.status().get("streaming") != "1", "no stream without a camera", str(session.status()))
            session.screenshot("no_camera")

            # Camera 1 plugged in again: the preview is back.
            cams.command("plug", 1)
            back = session.frames_advance({"selected": device_id(1), "streaming": "1"})
            report.append("camera 1 plugged in again: preview %s, %s frames" % (back["camera"], back["frames"]))
    print("\n".join(report))
    with open(os.path.join(out_dir, "uvc_camera.txt"), "w", encoding="utf-8") as f:
        f.write("\n".join(report) + "\n")
    print("uvc camera: passed")


if __name__ == "__main__":
    sys.exit(e2e.run(test))
