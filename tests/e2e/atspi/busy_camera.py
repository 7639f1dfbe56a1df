#!/usr/bin/python3
"""A camera that another program holds, in the real application's window.

Two runs, each holding a simulated camera through the command socket ("hold N", as a
video call would open it) and letting it go again ("release N"):

- English, two cameras: camera 2 held, then chosen in the device pop-up. The preview
  area says the camera is in use by another program (the texts of the catalogue, read
  through the accessibility tree), the status says preview=busy, the log says so once;
  a hold of a camera the application has open is refused. Released: the preview starts
  by itself, the message goes.
- Chinese, one camera: the album opened (the home preview closes), camera 1 held
  meanwhile, back home: the message in Chinese; released: the preview starts.

Screenshots of both messages are kept in OUTPUT_DIR.

    busy_camera.py VIDORA OUTPUT_DIR
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import vidora_e2e as e2e  # noqa: E402


def log_text(session):
    path = session.log_path()
    e2e.check(path, "a log file")
    with open(path, encoding="utf-8", errors="replace") as f:
        return f.read()


def shows_busy(session, report, label):
    """The busy message on screen (both lines), the status and one log line."""
    in_use = session.text("LanguageIntl.cameraInUse")
    hint = session.text("LanguageIntl.previewStartsWhenFree")
    session.find(in_use, role=None)
    session.find(hint, role=None)
    status = session.wait_status({"preview": "busy"})
    e2e.check(status.get("streaming") != "1", "no stream while the camera is held", str(status))
    shot = session.screenshot(label)
    report.append("%s: %r / %r on screen, status %s, %s" % (label, in_use, hint, " ".join(
        "%s=%s" % kv for kv in status.items()), os.path.basename(shot)))


def english_run(make, report):
    with make(args=["--virtual-cameras", "2"], language="en") as session:
        first = session.frames_advance({"selected": e2e.virtual_device_id(1), "streaming": "1", "preview": "streaming"})
        report.append("start: camera %s streaming, %s frames" % (first["camera"], first["frames"]))

        # A hold of the camera the application streams from is refused, as the kernel
        # refuses a second streaming open.
        try:
            answer = session.command("hold", "1")
            raise e2e.Failure("'hold 1' refused while the application has camera 1 open", answer)
        except e2e.Failure as refused:
            e2e.check("is open" in refused.found, "'hold 1' refused as open", refused.found)
            report.append("hold 1 while open: %s" % refused.found)

        e2e.check(session.command("hold", "2") == "held 2", "camera 2 held by the other program")
        rows = session.open_pop(session.selector_name())
        session.press(rows[1])
        session.wait_status({"selected": e2e.virtual_device_id(2)})
        shows_busy(session, report, "busy_en")
        in_use_line = "[Camera] %s is in use by another program" % e2e.virtual_capture_id(2)
        e2e.wait_until(lambda: in_use_line in log_text(session), "the log line %r" % in_use_line)

        e2e.check(session.command("release", "2") == "released 2", "camera 2 released by the other program")
        second = session.frames_advance({"selected": e2e.virtual_device_id(2), "streaming": "1", "preview": "streaming"})
        session.wait_gone(session.text("LanguageIntl.cameraInUse"), role=None)
        log = log_text(session)
        e2e.check(log.count(in_use_line) == 1, "the busy line logged once", "%d times" % log.count(in_use_line))
        e2e.check("[Camera] %s is free again" % e2e.virtual_capture_id(2) in log, "the log to say camera 2 is free again")
        report.append("released: camera %s streaming by itself, %s frames" % (second["camera"], second["frames"]))
        session.screenshot("released_en")


def chinese_run(make, report):
    with make(args=["--virtual-cameras", "1"], language="zh") as session:
        session.frames_advance({"selected": e2e.virtual_device_id(1), "streaming": "1"})
        # Away in the album, the home preview lets the camera go; the other program takes it.
        session.press(session.text("LanguageIntl.album"))
        session.wait_status({"preview": "closed"}, condition=lambda s: s.get("streaming") != "1")
        e2e.check(session.command("hold", "1") == "held 1", "camera 1 held by the other program")
        session.press(session.says("back"))
        shows_busy(session, report, "busy_zh")
        e2e.check(session.command("release", "1") == "released 1", "camera 1 released by the other program")
        back = session.frames_advance({"selected": e2e.virtual_device_id(1), "streaming": "1", "preview": "streaming"})
        session.wait_gone(session.text("LanguageIntl.cameraInUse"), role=None)
        report.append("zh: released, camera %s streaming, %s frames" % (back["camera"], back["frames"]))


def test(make):
    report = []
    english_run(make, report)
    chinese_run(make, report)
    print("\n".join(report))
    with open(os.path.join(sys.argv[2], "busy_camera.txt"), "w", encoding="utf-8") as f:
        f.write("\n".join(report) + "\n")
    print("busy camera: passed")


if __name__ == "__main__":
    sys.exit(e2e.run(test))
