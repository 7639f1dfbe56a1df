#!/usr/bin/python3
"""The camera controls panel of the real window, driven through the accessibility tree.

With an emulated UVC webcam (tests/uvcemu/, which keeps every control write):
  - the settings screen's "Camera controls" entry opens the panel beside the preview;
  - manual exposure, manual focus, a white-balance temperature and the 50 Hz power-line
    frequency are set there, and the values reach the device;
  - the camera is pulled out and plugged in again (back at its defaults) and the
    application is started again with the preferences it kept: the values are written to
    the device again, and the panel shows them (in Chinese this time);
  - screenshots of the panel in English and Chinese at 1920x1080, 820x540 and 1280x800.
With a simulated camera: its brightness visibly changes the preview's pixels (needs the
OpenGL scene graph, which shows video; skipped where the run forces the software one).

    camera_controls.py VIDORA OUTPUT_DIR UVC_EMULATOR
"""

import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import vidora_e2e as e2e  # noqa: E402
from settings_screen import value_of  # noqa: E402
from uvc_emulation import UvcEmulator, device_id  # noqa: E402

# The screenshots' window sizes: large, and the smallest the window allows; the runs
# work at the first.
SIZES = [(1920, 1080), (820, 540), (1280, 800)]


def open_panel(session):
    session.press(session.text("LanguageIntl.setting"))
    # The entry takes taps once the rows do: the camera streams at its settled size.
    value_of(session, "LanguageIntl.cameraSetting")
    session.press(session.text("LanguageIntl.cameraControls"))
    session.find(session.text("LanguageIntl.closeCameraControls"))


def toggle(session, key, on):
    """Sets an automatic mode's switch; answers once the accessibility tree says so."""
    import pyatspi
    node = session.find(session.text(key), role=None)
    if node.getState().contains(pyatspi.STATE_CHECKED) != on:
        action = node.queryAction()
        e2e.check(action.nActions >= 1 and action.doAction(0), "the %r switch to take its action" % key)
    e2e.wait_until(lambda: session.find(session.text(key), role=None).getState().contains(pyatspi.STATE_CHECKED) == on,
                   "the %r switch %s" % (key, "on" if on else "off"))


def slide(session, key, value):
    """Moves a slider to `value` as a screen reader does (its value interface)."""
    node = session.find(session.text(key), role="slider")
    node.queryValue().currentValue = float(value)
    e2e.wait_until(lambda: round(session.find(session.text(key), role="slider").queryValue().currentValue) == value,
                   "the %r slider at %d" % (key, value))


def scroll_panel(session, clicks):
    """Turns the mouse wheel over the panel (positive: down), as a user reaches what lies
    below the window's edge."""
    x, y, w, h = session.window_geometry()
    r = subprocess.run(["xdotool", "mousemove", str(x + w // 4), str(y + h // 2), "click", "--repeat",
                        str(abs(clicks)), "--delay", "30", "5" if clicks > 0 else "4"],
                       env=session.env, capture_output=True, text=True, timeout=30)
    e2e.check(r.returncode == 0, "xdotool to turn the wheel", r.stderr.strip())
    time.sleep(0.5)


def slider_value(session, key):
    return round(session.find(session.text(key), role="slider").queryValue().currentValue)


def device_value(cams, name):
    return cams.controls(1)[name][0]


MANUAL = {"exposure_auto": 1, "exposure_absolute": 800, "focus_auto": 0, "focus_absolute": 120,
          "white_balance_temperature_auto": 0, "white_balance_temperature": 5000, "power_line_frequency": 1}


def wait_device(cams, wanted, what):
    e2e.wait_until(lambda: all(device_value(cams, k) == v for k, v in wanted.items()), what,
                   describe=lambda: "device %s; writes %s" % (cams.controls(1), cams.control_log(1)))


def screenshots(session, label, report):
    for w, h in SIZES:
        session.resize_window(w, h)
        time.sleep(1.0)
        path = session.window_screenshot("%s_%dx%d" % (label, w, h))
        report.append("screenshot: %s" % os.path.basename(path))
    session.resize_window(*SIZES[-1])


def region_level(path, box):
    """The mean grey level of the part (x, y, w, h as fractions) of a screenshot."""
    r = subprocess.run(["ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries", "stream=width,height",
                        "-of", "csv=p=0", path], capture_output=True, text=True, timeout=60)
    width, height = (int(v) for v in r.stdout.strip().split(","))
    x, y, w, h = (int(box[0] * width), int(box[1] * height), int(box[2] * width), int(box[3] * height))
    r = subprocess.run(["ffmpeg", "-v", "error", "-i", path, "-vf", "crop=%d:%d:%d:%d" % (w, h, x, y), "-f",
                        "rawvideo", "-pix_fmt", "gray", "-"], capture_output=True, timeout=60)
    e2e.check(r.returncode == 0 and r.stdout, "ffmpeg to read %s" % path, r.stderr.decode(errors="replace"))
    return sum(r.stdout) / len(r.stdout)


def uvc_part(make, emulator, out_dir, report):
    with UvcEmulator(emulator, os.path.join(out_dir, "frames"), cameras=1) as cams:
        with make(args=["--virtual-cameras", "1"], env=cams.env, language="en") as session:
            session.frames_advance({"selected": device_id(1), "streaming": "1"})
            session.command("unplug", "1")  # the simulated camera, not needed here
            open_panel(session)
            e2e.check(device_value(cams, "exposure_auto") == 3, "the camera's exposure automatic at first",
                      str(cams.controls(1)))
            # Manual exposure, manual focus, a white-balance temperature, 50 Hz.
            toggle(session, "LanguageIntl.controlAutoExposure", False)
            slide(session, "LanguageIntl.controlExposure", 800)
            toggle(session, "LanguageIntl.controlAutoFocus", False)
            slide(session, "LanguageIntl.controlFocus", 120)
            toggle(session, "LanguageIntl.controlAutoWhiteBalance", False)
            slide(session, "LanguageIntl.controlWhiteBalance", 5000)
            screenshots(session, "panel_en", report)
            scroll_panel(session, 15)
            session.press(session.text("LanguageIntl.controlPowerLine") + ": " +
                          session.text("LanguageIntl.powerLineHertz", "50"))
            wait_device(cams, MANUAL, "the values set on the panel on the device")
            report.append("set on the panel, device: %s" % {k: device_value(cams, k) for k in MANUAL})
            session.window_screenshot("panel_en_1280x800_end")
            # Closing the panel writes what it changed into the preferences.
            session.press(session.text("LanguageIntl.closeCameraControls"))
            session.find(session.text("LanguageIntl.cameraControls"))
            screenshots(session, "settings_en", report)
            conf_path = os.path.join(session.home, ".config", "Vidora", "Vidora.conf")
            e2e.wait_until(lambda: "CameraControls." in open(conf_path, encoding="utf-8").read(),
                           "the controls kept in the preferences")
            with open(conf_path, encoding="utf-8") as f:
                kept = f.read()
            report.append("kept: %s" % " ".join(line for line in kept.splitlines() if "CameraControls" in line))

        # Pulled out and plugged in again: the camera is back at its defaults.
        cams.command("unplug", 1)
        cams.command("plug", 1)
        e2e.check(device_value(cams, "exposure_auto") == 3 and device_value(cams, "focus_auto") == 1,
                  "the camera at its defaults again", str(cams.controls(1)))
        writes_before = len(cams.control_log(1))

        def carry(session):
            with open(os.path.join(session.home, ".config", "Vidora", "Vidora.conf"), "w", encoding="utf-8") as f:
                f.write(kept.replace("SpKeys.app_language=en", "SpKeys.app_language=zh"))

        with make(args=["--virtual-cameras", "1"], env=cams.env, language="zh", prepare=carry) as session:
            session.frames_advance({"selected": device_id(1), "streaming": "1"})
            session.command("unplug", "1")
            wait_device(cams, MANUAL, "the remembered values written to the device after the restart")
            log = cams.control_log(1)
            report.append("after the restart, writes: %s" % log[writes_before:])
            e2e.check(len(log) > writes_before, "writes after the restart", str(log))
            open_panel(session)
            shown = {key: slider_value(session, key) for key in
                     ("LanguageIntl.controlExposure", "LanguageIntl.controlFocus", "LanguageIntl.controlWhiteBalance")}
            e2e.check(list(shown.values()) == [800, 120, 5000], "the panel showing the remembered values",
                      str(shown))
            report.append("panel after the restart (zh): %s" % shown)
            screenshots(session, "panel_zh", report)
            # The reset puts the camera's own defaults back.
            scroll_panel(session, 15)
            session.window_screenshot("panel_zh_1280x800_end")
            session.press(session.text("LanguageIntl.resetControls"))
            wait_device(cams, {"exposure_auto": 3, "focus_auto": 1, "white_balance_temperature_auto": 1,
                               "power_line_frequency": 2}, "the camera's defaults after the reset")
            # Escape closes the panel (the keys stay with it while it is open) and keeps
            # the settings screen.
            session.key("Escape")
            session.wait_gone(session.text("LanguageIntl.closeCameraControls"))
            session.find(session.text("LanguageIntl.cameraControls"))
            screenshots(session, "settings_zh", report)


def brightness_part(make, report):
    if os.environ.get("VIDORA_E2E_QUICK_BACKEND") == "software":
        report.append("brightness in the preview: not looked at (this run draws without OpenGL, no video)")
        return
    with make(args=["--virtual-cameras", "1"], language="en", quick_backend=None) as session:
        session.frames_advance({"streaming": "1"})
        open_panel(session)
        session.resize_window(*SIZES[-1])
        time.sleep(1.0)
        # Inside the preview box, beside the panel, at this window size.
        box = (0.6, 0.3, 0.33, 0.3)
        before = region_level(session.window_screenshot("brightness_default"), box)
        slide(session, "LanguageIntl.controlBrightness", 80)
        time.sleep(1.0)
        brighter = region_level(session.window_screenshot("brightness_80"), box)
        slide(session, "LanguageIntl.controlBrightness", -80)
        time.sleep(1.0)
        darker = region_level(session.window_screenshot("brightness_-80"), box)
        report.append("preview level: default %.1f, brightness 80 %.1f, -80 %.1f" % (before, brighter, darker))
        e2e.check(brighter > before + 30 and darker < before - 30, "the preview brighter and darker with brightness",
                  "levels %.1f / %.1f / %.1f" % (before, brighter, darker))


def test(make):
    out_dir, emulator = sys.argv[2], sys.argv[3]
    report = []
    uvc_part(make, emulator, out_dir, report)
    brightness_part(make, report)
    print("\n".join(report))
    with open(os.path.join(out_dir, "camera_controls.txt"), "w", encoding="utf-8") as f:
        f.write("\n".join(report) + "\n")
    print("camera controls: passed")


if __name__ == "__main__":
    sys.exit(e2e.run(test, screen=(1920, 1080)))
