#!/usr/bin/python3
"""Keys on the album and the media viewer of the real application, typed at the window
through XTEST while the accessibility tree is read.

Before the start, the media folder gets three photos (one colour each, a minute apart,
so the album's newest-first order is known). In the album, Escape outside the selection
keeps the album. (Before that, Escape on the settings screen, a page that takes no focus,
goes back to the home screen.) The middle photo opened in the viewer: the Fullscreen button, then
Escape leaves fullscreen and keeps the viewer. Delete asks; Right while the question is
open does not reach the viewer; Tab to the confirm button and Enter: the photo deleted is
the one shown at Delete (the middle one), its neighbours stay, the viewer closes and the
album lists the other two. Escape in the album keeps it. Screenshots of the question
and of the album afterwards are kept in OUTPUT_DIR.

    album_keys.py VIDORA OUTPUT_DIR
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import vidora_e2e as e2e  # noqa: E402

# Oldest first; the album lists them newest first.
OLD = "Photo_20260101_090000.png"
MIDDLE = "Photo_20260101_090100.png"
NEW = "Photo_20260101_090200.png"
COLOURS = {OLD: "0xff0000", MIDDLE: "0x00ff00", NEW: "0x0000ff"}

# How long a key that should change nothing is given to show it did not.
SETTLE = 1.5


def make_fixtures(folder):
    made = {}
    for name, colour in COLOURS.items():
        path = os.path.join(folder, name)
        r = subprocess.run(["ffmpeg", "-y", "-loglevel", "error", "-f", "lavfi", "-i",
                            "color=c=%s:s=320x240" % colour, "-frames:v", "1", path],
                           capture_output=True, text=True, timeout=120)
        e2e.check(r.returncode == 0, "ffmpeg to make " + name, r.stderr.strip())
        made[name] = path
    return made


def filler(sources):
    def prepare(session):
        folder = session.media_folder()
        os.makedirs(folder, exist_ok=True)
        now = time.time()
        for age, name in enumerate([NEW, MIDDLE, OLD]):
            path = os.path.join(folder, name)
            shutil.copyfile(sources[name], path)
            stamp = now - 60 * (age + 1)
            os.utime(path, (stamp, stamp))
    return prepare


def tiles(session):
    return [c.name for c in session.controls("list item")]


def wait_tiles(session, expected):
    e2e.wait_until(lambda: tiles(session) == expected, "the album's tiles %s" % expected,
                   describe=lambda: "tiles %s" % tiles(session))


def still_in_album(session, expected, after):
    time.sleep(SETTLE)
    e2e.check(tiles(session) == expected, "the album still showing %s after %s" % (expected, after),
              "tiles %s; %s" % (tiles(session), session._describe_controls()))


def test(make):
    report = []
    workdir = tempfile.mkdtemp(prefix="vidora-e2e-album-keys-")
    try:
        sources = make_fixtures(workdir)
        with make(args=["--virtual-cameras", "1"], prepare=filler(sources)) as session:
            media = session.media_folder()
            all_three = [NEW, MIDDLE, OLD]

            # On a page that takes no focus itself (settings), Escape is the back action.
            session.find(session.says("takePhoto"))
            session.press(session.text("LanguageIntl.setting"))
            session.wait_gone(session.says("takePhoto"))
            session.name_of(session.text("LanguageIntl.cameraSetting") + ": ", accept=lambda n: not n.endswith("--"),
                            what="the settings screen's camera value")
            session.key("Escape")
            session.find(session.says("takePhoto"))
            report.append("settings: Escape went back to the home screen")

            session.press(session.text("LanguageIntl.album"))
            session.find(session.text("LanguageIntl.photoLib"), role="list")
            wait_tiles(session, all_three)

            # Escape outside the selection does nothing.
            session.key("Escape")
            still_in_album(session, all_three, "Escape")
            report.append("album: Escape outside the selection kept the album")

            # The middle photo in the viewer; fullscreen, then Escape leaves it first.
            session.press(MIDDLE, role="list item")
            session.find(session.says("rotate"))
            session.press(session.says("fullscreen"))
            session.find(session.says("exitFullscreen"))
            session.wait_gone(session.says("rotate"))
            session.key("Escape")
            session.wait_gone(session.says("exitFullscreen"))
            session.find(session.says("rotate"))
            report.append("viewer: Escape in fullscreen left fullscreen, the viewer stayed")

            # Delete, Right while the question is open, then Tab and Enter: confirmed.
            session.key("Delete")
            confirm = session.text("LanguageIntl.confirm")
            session.find(confirm)
            session.key("Right")
            time.sleep(SETTLE)
            report.append("question: " + session.screenshot("viewer_delete_question"))
            e2e.check(sorted(os.listdir(media)) == sorted(all_three), "no file deleted before the answer",
                      str(sorted(os.listdir(media))))
            session.key("Tab", "Return")
            session.wait_gone(session.says("rotate"))
            wait_tiles(session, [NEW, OLD])
            e2e.check(sorted(os.listdir(media)) == sorted([NEW, OLD]),
                      "the photo shown at Delete (%s) deleted and its neighbours kept" % MIDDLE,
                      str(sorted(os.listdir(media))))
            report.append("deleted from the viewer: %s; album after: %s" % (
                MIDDLE, session.screenshot("album_after_delete")))

            session.key("Escape")
            still_in_album(session, [NEW, OLD], "Escape after deleting")

            status = session.stop()
            e2e.check(status == 0, "exit status 0 after SIGTERM", str(status))
    finally:
        shutil.rmtree(workdir, ignore_errors=True)
    print("\n".join(report))
    print("album keys: Escape kept the album, left the viewer's fullscreen first; Delete, Right, Tab, Enter "
          "deleted the photo shown at Delete")


if __name__ == "__main__":
    sys.exit(e2e.run(test))
