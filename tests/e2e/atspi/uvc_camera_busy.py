#!/usr/bin/python3
"""One owner for an open camera, with an emulated UVC webcam that refuses a second
streaming open with EBUSY as the kernel does (tests/uvcemu/):
  - another program holds the camera when the application starts: a clear message on
    screen and in the log that the camera is in use by another program; once that
    program lets go, the preview starts by itself;
  - home -> settings -> home three times, a resolution switch on the settings screen:
    each new preview opens the camera after the old one has let go, so the camera
    streams again every time and the log has no busy device.

    uvc_camera_busy.py VIDORA OUTPUT_DIR UVC_EMULATOR
"""

import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import vidora_e2e as e2e  # noqa: E402
from uvc_emulation import UvcEmulator, device_id  # noqa: E402

IN_USE = re.compile(r"in use", re.IGNORECASE)
BUSY = re.compile(r"is busy|EBUSY|Device or resource busy", re.IGNORECASE)


def log_text(session):
    with open(session.log_path(), encoding="utf-8", errors="replace") as f:
        return f.read()


def shown_texts(session):
    return [c.name for c in session.controls(role=None)]


def test(make):
    app, out_dir, emulator = sys.argv[1], sys.argv[2], sys.argv[3]
    report = []
    failures = []
    with UvcEmulator(emulator, os.path.join(out_dir, "frames"), cameras=1) as cams:
        held = cams.command("hold", 1)
        report.append("camera 1 held by another program: %s" % held)
        with make(args=["--virtual-cameras", "1"], env=cams.env, language="en") as session:
            session.wait_status({"selected": device_id(1)})
            session.command("unplug", "1")  # the simulated camera, not needed

            # Busy: said on screen and in the log.
            try:
                e2e.wait_until(lambda: IN_USE.search(log_text(session)), "a log line saying the camera is in use",
                               describe=lambda: "; ".join(l for l in log_text(session).splitlines()
                                                         if "Camera" in l)[-600:])
                e2e.wait_until(lambda: [t for t in shown_texts(session) if IN_USE.search(t)],
                               "a text on screen saying the camera is in use",
                               describe=lambda: "showing: %s" % shown_texts(session))
                report.append("busy camera: said on screen and in the log")
            except e2e.Failure as failure:
                failures.append("busy camera: " + failure.line())
                session.screenshot("busy_not_said")

            # Free again: the preview starts by itself.
            cams.command("release", 1)
            try:
                session.frames_advance({"selected": device_id(1), "streaming": "1"})
                report.append("released: the preview started by itself")
            except e2e.Failure as failure:
                failures.append("released: " + failure.line())
                session.screenshot("not_restarted")
                # Go on with the screen changes from a running preview.
                cams.command("unplug", 1)
                cams.command("plug", 1)
                session.frames_advance({"selected": device_id(1), "streaming": "1"})

            # Screen changes: each new preview opens after the old one has let go.
            for round_ in range(1, 4):
                busy_before = len(BUSY.findall(log_text(session)))
                session.press(session.text("LanguageIntl.setting"))
                try:
                    cams.wait_stream(1, {"streaming": "1"}, "camera 1 streaming on the settings screen")
                    session.frames_advance({"selected": device_id(1), "streaming": "1", "frame": "1920x1080"})
                    session.press(session.says("back"))
                    session.find(session.says("takePhoto"))
                    session.frames_advance({"selected": device_id(1), "streaming": "1"})
                    busy = len(BUSY.findall(log_text(session))) - busy_before
                    e2e.check(busy == 0, "no busy device in the log", "%d busy line(s)" % busy)
                    report.append("screen change round %d: streaming again, no busy device" % round_)
                except e2e.Failure as failure:
                    failures.append("screen change round %d: %s" % (round_, failure.line()))
                    session.screenshot("screen_change_%d" % round_)
                    break
    print("\n".join(report))
    if failures:
        raise e2e.Failure("one owner for the open camera", " | ".join(failures))
    print("uvc camera busy: passed")


if __name__ == "__main__":
    sys.exit(e2e.run(test))
