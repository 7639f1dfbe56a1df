#!/usr/bin/python3
"""The settings screen of the real application, driven through the accessibility tree.

One run with the three simulated cameras (16:9, 4:3 and square). For each camera in
turn (the next one is selected by unplugging the previous one through the command
socket): from the home screen's settings button to the settings screen, its camera and
video value boxes, the camera-resolution and record pop-ups' rows (printed), and back to
the home screen, whose preview runs again. With the 16:9 camera, 1280 x 720 is chosen in
the pop-up and the preview's frames change to that size. Then screenshots of the screen
and of each pop-up open, in English and in Chinese (the report and the pictures are
kept in OUTPUT_DIR).

    settings_screen.py VIDORA OUTPUT_DIR
"""

import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import vidora_e2e as e2e  # noqa: E402

# The simulated cameras: number, the aspect the pop-ups label its sizes with, and the
# largest camera resolution offered for it (the camera resolutions are a fixed set of
# sizes: the 4:3 camera's modes go up to 1024 x 768, but 640 x 480 is the largest 4:3
# size of the set).
CAMERAS = [
    (1, "16:9", (1920, 1080)),
    (2, "4:3", (640, 480)),
    (3, "1:1", (1080, 1080)),
]


def aspect(width, height):
    ratio = width / height
    for label, value in (("16:9", 16 / 9), ("4:3", 4 / 3), ("1:1", 1.0)):
        if abs(ratio - value) < 0.05:
            return label
    return "%.2f:1" % ratio


SIZE = re.compile(r"\((\d+)\*(\d+)\)")


def size_in(text):
    """(w, h) from a camera-resolution text "2.1MP 16:9 (1920*1080)"."""
    m = SIZE.search(text)
    e2e.check(m, "a size (W*H) in %r" % text)
    return int(m.group(1)), int(m.group(2))


def value_of(session, key):
    """The value of a settings row: its value box is named "<label>: <value>". Waits
    for a value other than "--" (the rows are off until the camera is known)."""
    prefix = session.text(key) + ": "
    name = session.name_of(prefix, accept=lambda n: not n.endswith(": --"),
                           what="the %r box to show a value" % prefix)
    return name[len(prefix):]


def buttons(session):
    return [(c.name, c.selected) for c in session.controls("push button")]


def open_pop(session, key):
    """Presses a settings row's value box and answers the pop-up's rows (name,
    current) in order: the buttons that were not there before it opened."""
    before = {name for name, _ in buttons(session)}
    session.press(session.text(key) + ": ", prefix=True)
    last = []

    def settled():  # the same rows on two reads running
        nonlocal last
        rows, previous = [b for b in buttons(session) if b[0] not in before], last
        last = rows
        return rows if rows and rows == previous else None
    return e2e.wait_until(settled, "the pop-up of %r to open with rows" % session.text(key),
                          describe=lambda: "buttons: %s" % buttons(session))


def close_pop(session, rows):
    session.key("Escape")
    for name, _ in rows:
        session.wait_gone(name)


def settings_of_camera(session, number, shape, largest, report):
    dev = e2e.virtual_device_id(number)
    w, h = largest
    home_status = session.frames_advance({"selected": dev, "streaming": "1"})
    e2e.check(("vcam%d" % number) in home_status["camera"],
              "camera %d's capture device for its USB device" % number, home_status["camera"])

    session.press(session.text("LanguageIntl.setting"))
    camera_value = value_of(session, "LanguageIntl.cameraSetting")
    video_value = value_of(session, "LanguageIntl.videoSetting")
    report.append("camera %d (%s): camera box %r, video box %r" % (number, shape, camera_value, video_value))
    # The settings screen switches the camera to the largest size offered; the box says
    # so, and the frames the preview gets have it.
    e2e.check(size_in(camera_value) == (w, h), "the camera box to show %dx%d" % (w, h), camera_value)
    session.frames_advance({"selected": dev, "streaming": "1", "frame": "%dx%d" % (w, h)})
    e2e.check(shape in video_value, "a %s record resolution in the video box" % shape, video_value)

    rows = open_pop(session, "LanguageIntl.cameraSetting")
    report.append("  camera resolutions: " + "; ".join(n + (" [current]" if cur else "") for n, cur in rows))
    sizes = [size_in(name) for name, _ in rows]
    e2e.check(all(aspect(*s) == shape for s in sizes), "only %s camera resolutions" % shape, str(sizes))
    e2e.check(max(sizes, key=lambda s: s[0] * s[1]) == (w, h), "%dx%d as the largest row" % (w, h), str(sizes))
    current = [size_in(n) for n, cur in rows if cur]
    e2e.check(current == [(w, h)], "the %dx%d row marked current, alone" % (w, h), str(current))

    if number == 1:
        # 1920 x 1080 -> 1280 x 720: the box follows and so do the preview's frames.
        target = [n for n, _ in rows if size_in(n) == (1280, 720)]
        e2e.check(target, "a 1280x720 row", "; ".join(n for n, _ in rows))
        session.press(target[0])
        for name, _ in rows:
            session.wait_gone(name)
        e2e.wait_until(lambda: size_in(value_of(session, "LanguageIntl.cameraSetting")) == (1280, 720),
                       "the camera box to show 1280x720",
                       describe=lambda: value_of(session, "LanguageIntl.cameraSetting"))
        switched = session.frames_advance({"selected": dev, "streaming": "1", "frame": "1280x720"})
        report.append("  chose 1280x720: preview frames %s, %s frames so far" % (switched["frame"],
                                                                                 switched["frames"]))
    else:
        close_pop(session, rows)

    rows = open_pop(session, "LanguageIntl.videoSetting")
    report.append("  record resolutions: " + "; ".join(n + (" [current]" if cur else "") for n, cur in rows))
    e2e.check(rows and all(shape in n for n, _ in rows), "only %s record resolutions" % shape,
              "; ".join(n for n, _ in rows))
    e2e.check([n for n, cur in rows if cur] == [video_value], "the video box's value marked current, alone",
              str(rows))
    close_pop(session, rows)

    # Back home: the home preview runs again.
    session.press(session.says("back"))
    session.find(session.text("LanguageIntl.setting"))
    session.frames_advance({"selected": dev, "streaming": "1"})


def screenshots(make, language, report):
    """The settings screen and its two pop-ups open in `language`, drawn with OpenGL
    (Qt Quick's software renderer leaves video out of the preview)."""
    with make(args=["--virtual-cameras", "1"], language=language, quick_backend=None) as session:
        session.frames_advance({"selected": e2e.virtual_device_id(1), "streaming": "1"})
        session.press(session.text("LanguageIntl.setting"))
        value_of(session, "LanguageIntl.cameraSetting")
        value_of(session, "LanguageIntl.videoSetting")
        # The settings screen's preview runs at the largest size before the picture.
        session.frames_advance({"selected": e2e.virtual_device_id(1), "streaming": "1", "frame": "1920x1080"})
        shots = [session.screenshot("%s_settings" % language)]
        for key, label in (("LanguageIntl.cameraSetting", "camera"), ("LanguageIntl.videoSetting", "record")):
            rows = open_pop(session, key)
            shots.append(session.screenshot("%s_%s_pop" % (language, label)))
            close_pop(session, rows)
        report.append("%s: %s" % (language, ", ".join(shots)))
        status = session.stop()
        e2e.check(status == 0, "exit status 0 after SIGTERM", str(status))


def test(make):
    report = []
    with make(args=["--virtual-cameras", "3"], language="en") as session:
        for index, (number, shape, largest) in enumerate(CAMERAS):
            if index > 0:
                # The selection moves on to the next camera when the current one goes.
                session.command("unplug", str(CAMERAS[index - 1][0]))
            settings_of_camera(session, number, shape, largest, report)
        status = session.stop()
        e2e.check(status == 0, "exit status 0 after SIGTERM", str(status))
    for language in ("en", "zh"):
        screenshots(make, language, report)
    print("\n".join(report))
    with open(os.path.join(sys.argv[2], "settings_screen.txt"), "w", encoding="utf-8") as f:
        f.write("\n".join(report) + "\n")
    print("settings screen: 3 cameras and 2 languages passed")


if __name__ == "__main__":
    sys.exit(e2e.run(test))
