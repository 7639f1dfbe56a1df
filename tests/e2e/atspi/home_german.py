#!/usr/bin/python3
"""The home screen in German, through the accessibility tree, as a German screen reader
user meets it: with one simulated camera, every control of the home screen is found by
its German name read from the German catalogue (and none of the screen-reader names is
the English one), the photo button is pressed by that name and the photo lands in the
media folder.

    home_german.py VIDORA OUTPUT_DIR
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import vidora_e2e as e2e  # noqa: E402


def photos(session):
    folder = session.media_folder()
    return sorted(f for f in os.listdir(folder) if f.startswith("Photo_")) if os.path.isdir(folder) else []


def test(make):
    report = []
    english = e2e.catalogue("en")
    with make(args=["--virtual-cameras", "1"], language="de") as session:
        session.frames_advance({"selected": e2e.virtual_device_id(1), "streaming": "1"})
        # The screen-reader names of the home screen, as the German catalogue words them.
        spoken = {
            "takePhoto": (), "record": (), "photoDelayOff": (), "zoomLevel": ("1X",),
        }
        for key, args in spoken.items():
            german = session.says(key, *args)
            e2e.check(german != e2e.fill(english["LanguageIntl." + key], *args),
                      "a German name for %s" % key, german)
            session.find(german)
            report.append("%s: %r" % (key, german))
        for key in ("setting", "album"):
            session.find(session.says(key))
            report.append("%s: %r" % (key, session.says(key)))
        nobody = session.selector_name(session.says("noDevice"))
        selector = session.name_of(session.selector_name(), accept=lambda n: n != nobody,
                                   what="the device selector naming the camera")
        report.append("device selector: %r" % selector)
        shown = session.buttons()
        english_names = [name for name in shown if name in (english["LanguageIntl.takePhoto"],
                                                            english["LanguageIntl.record"],
                                                            english["LanguageIntl.photoDelayOff"])]
        e2e.check(not english_names, "no English name among the buttons", str(english_names))
        report.append("buttons showing: %s" % ", ".join(shown))
        session.screenshot("home_de")

        # Pressed by its German name, the photo button takes a photo.
        before = photos(session)
        session.press(session.says("takePhoto"))
        taken = e2e.wait_until(lambda: [p for p in photos(session) if p not in before],
                               "a new Photo_*.png after pressing %r" % session.says("takePhoto"),
                               describe=lambda: "photos: %s" % photos(session))
        report.append("pressed %r: %s saved" % (session.says("takePhoto"), taken[0]))
    print("\n".join(report))
    print("home screen in German: passed")


if __name__ == "__main__":
    sys.exit(e2e.run(test))
