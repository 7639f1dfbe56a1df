#!/usr/bin/python3
"""The album and the media viewer of the real application, driven through the
accessibility tree.

Before the start, the media folder gets two photos and a 2 s video (made with ffmpeg,
their modification times spaced so the album's newest-first order is known). From the
home screen's album button: the album's header counts and tiles, with the thumbnail of
every file made into the shared thumbnail cache; the newest photo opened
in the viewer, rotated (seen in the screen's pixels: the photo's red left part moves off
the centre row into the centre column) and zoomed in twice with the Up key (the scale
text reads 144%); the Right key to the video, which plays to its end (the play button is
named "play" again and the position text reads the duration); the video deleted from the
viewer through the confirmation dialog, after which the viewer closes, the album counts
no video and lists the photos alone, and the file is gone. Screenshots of the album and
the viewer (the photo zoomed and rotated, the video playing) are kept in OUTPUT_DIR.

    album_viewer.py VIDORA OUTPUT_DIR
"""

import hashlib
import os
import shutil
import subprocess
import sys
import tempfile
import time
import urllib.parse

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import vidora_e2e as e2e  # noqa: E402

# Oldest first; the album lists them newest first.
PHOTO_OLD = "Photo_20260101_090000.png"
VIDEO = "Video_20260101_090100.mp4"
PHOTO_NEW = "Photo_20260101_090200.png"
FILES = [PHOTO_OLD, VIDEO, PHOTO_NEW]
VIDEO_LENGTH = "00:02"
# The thumbnail cache's folders, one per size class.
SIZE_CLASSES = ("normal", "large", "x-large", "xx-large")

# The photos: 640 x 360, the left 40 % red and the rest green, so a quarter turn shows
# on the screen as the red part leaving the centre row for the centre column.
PHOTO_W, PHOTO_H = 640, 360


def make_fixtures(folder):
    photo = os.path.join(folder, "photo.png")
    e2e.ffmpeg_fixture("-f", "lavfi", "-i", "color=c=0x00ff00:s=%dx%d" % (PHOTO_W, PHOTO_H),
           "-vf", "drawbox=x=0:y=0:w=%d:h=%d:color=0xff0000:t=fill" % (PHOTO_W * 2 // 5, PHOTO_H),
           "-frames:v", "1", photo)
    video = os.path.join(folder, "video.mp4")
    e2e.ffmpeg_fixture("-f", "lavfi", "-i", "testsrc=size=640x360:rate=30", "-t", "2", "-pix_fmt", "yuv420p",
           "-c:v", "libx264", video)
    return {PHOTO_OLD: photo, PHOTO_NEW: photo, VIDEO: video}


def filler(sources):
    """The session's `prepare`: the fixtures into the media folder, a minute apart."""
    def prepare(session):
        folder = session.media_folder()
        os.makedirs(folder, exist_ok=True)
        now = time.time()
        for age, name in enumerate(reversed(FILES)):
            path = os.path.join(folder, name)
            shutil.copyfile(sources[name], path)
            stamp = now - 60 * (age + 1)
            os.utime(path, (stamp, stamp))
    return prepare


def counts(session, photos, videos):
    return "%d%s, %d%s" % (photos, session.text("LanguageIntl.countPhotos"), videos,
                          session.text("LanguageIntl.countVideos"))


def tiles(session):
    return [c.name for c in session.controls("list item")]


def wait_thumbnail(session, path):
    """Waits for the thumbnail of `path` in the shared cache the tiles read from, as
    file managers name it: the MD5 of the file's URI, in the folder of a size class."""
    uri = "file://" + urllib.parse.quote(os.path.abspath(path))
    name = hashlib.md5(uri.encode()).hexdigest() + ".png"
    cache = os.path.join(session.home, ".cache", "thumbnails")
    places = [os.path.join(cache, size, name) for size in SIZE_CLASSES]
    e2e.wait_until(lambda: any(os.path.exists(p) for p in places), "the thumbnail of %s in %s" % (path, cache),
                   describe=lambda: "cache holds %s" % sorted(
                       f for d in SIZE_CLASSES + ("fail",) for f in
                       (os.listdir(os.path.join(cache, d)) if os.path.isdir(os.path.join(cache, d)) else [])))


def wait_tiles(session, expected):
    e2e.wait_until(lambda: tiles(session) == expected, "the album's tiles %s" % expected,
                   describe=lambda: "tiles %s" % tiles(session))


def watch_playback(session):
    """Follows the play/pause button of the video from its first showing until the
    video has played and stopped: its catalogue name "pause" (playing, screenshot taken
    then) followed by "play". Only the button is read while the 2 s clip plays: a walk of the whole tree
    per look could miss the playing state on a busy machine. Answers the names seen."""
    pause, play = session.says("pause"), session.says("play")
    button = e2e.wait_until(
        lambda: session._match(pause, "push button", False) or session._match(play, "push button", False),
        "the video's play/pause button", describe=session._describe_controls)
    seen = []

    def probe():
        session._check_alive()
        button.clearCache()
        name = button.name
        if not seen or seen[-1] != name:
            seen.append(name)
            if name == pause:
                session.screenshot("viewer_video_playing")
        return pause in seen and seen[-1] == play
    e2e.wait_until(probe, "the video's button named Pause while it plays, then Play at its end", timeout=30,
                   describe=lambda: "names seen: %s" % seen)
    return seen


# --- the photo's pixels on the screen ------------------------------------------------

def pixels(path, width, height):
    r = subprocess.run(["ffmpeg", "-loglevel", "error", "-i", path, "-f", "rawvideo", "-pix_fmt", "rgb24", "-"],
                       capture_output=True, timeout=60)
    e2e.check(r.returncode == 0 and len(r.stdout) == width * height * 3, "the raw pixels of " + path,
              r.stderr.decode(errors="replace").strip())
    return r.stdout


def colour(data, width, x, y):
    i = (y * width + x) * 3
    red, green, blue = data[i], data[i + 1], data[i + 2]
    if red > 200 and green < 60 and blue < 60:
        return "r"
    if green > 200 and red < 60 and blue < 60:
        return "g"
    return "."


def photo_layout(session, label):
    """Screenshots the screen and answers where the photo's red part shows: "row" when
    on the photo's centre row (as drawn upright), "column" when on its centre column (a
    quarter turn), "" when neither or no photo shows."""
    path = session.screenshot(label)
    width, height = session.desktop.screen
    data = pixels(path, width, height)
    # The photo is centred across the screen (the previous and next buttons flank it
    # alike); its vertical centre is the middle of its coloured run at that x.
    cx = width // 2
    column = "".join(colour(data, width, cx, y) for y in range(height))
    coloured = [y for y, c in enumerate(column) if c != "."]
    if not coloured:
        return ""
    cy = (coloured[0] + coloured[-1]) // 2
    row = "".join(colour(data, width, x, cy) for x in range(width))
    if row.count("r") > 20 and row.count("g") > 20 and column.count("r") < 3:
        return "row"
    if column.count("r") > 20 and column.count("g") > 20 and row.count("r") < 3:
        return "column"
    return ""


def wait_layout(session, expected, label):
    last = [""]

    def probe():
        last[0] = photo_layout(session, label)
        return last[0] == expected
    e2e.wait_until(probe, "the photo's red part on its centre %s" % expected,
                   describe=lambda: "%r (see %s.png)" % (last[0], label))


# --- the test ------------------------------------------------------------------------

def test(make):
    report = []
    workdir = tempfile.mkdtemp(prefix="vidora-e2e-album-")
    try:
        sources = make_fixtures(workdir)
        # Drawn with OpenGL: Qt Quick's software renderer leaves the video out.
        with make(args=["--virtual-cameras", "1"], quick_backend=None, prepare=filler(sources)) as session:
            media = session.media_folder()

            # The album: counts, tiles newest first.
            session.press(session.text("LanguageIntl.album"))
            session.find(session.text("LanguageIntl.photoLib"), role="list")
            session.find(counts(session, 2, 1), role=None)
            wait_tiles(session, [PHOTO_NEW, VIDEO, PHOTO_OLD])
            for name in FILES:
                wait_thumbnail(session, os.path.join(media, name))
            time.sleep(0.5)  # the tiles draw the thumbnails they were answered
            report.append("album: " + session.screenshot("album"))

            # The newest photo in the viewer: upright, then a quarter turn, then 144 %.
            session.press(PHOTO_NEW, role="list item")
            session.find(session.says("rotate"))
            session.find("100%", role=None)
            wait_layout(session, "row", "viewer_photo")
            session.press(session.says("rotate"))
            wait_layout(session, "column", "viewer_photo_rotated")
            session.key("Up")
            session.find("120%", role=None)
            session.key("Up")
            session.find("144%", role=None)
            wait_layout(session, "column", "viewer_photo_zoomed_rotated")
            report.append("photo zoomed and rotated: viewer_photo_zoomed_rotated.png")

            # Right to the video: it plays, then stops at its end.
            session.key("Right")
            session.wait_gone(session.says("rotate"))
            states = watch_playback(session)
            report.append("video: play button %s; playing: viewer_video_playing.png" % " -> ".join(states))
            session.find(VIDEO_LENGTH, role=None)
            positions = [c.name for c in session.controls() if c.name == VIDEO_LENGTH]
            e2e.check(len(positions) == 2, "the position and the duration both reading " + VIDEO_LENGTH,
                      session._describe_controls())
            report.append("video ended: " + session.screenshot("viewer_video_ended"))

            # Deleted from the viewer: the dialog, then the album without the video.
            e2e.check(os.path.exists(os.path.join(media, VIDEO)), "the video in the media folder before deleting")
            session.press(session.says("deleteItem"))
            session.press(session.text("LanguageIntl.confirm"))
            session.wait_gone(session.says("deleteItem"))
            session.find(counts(session, 2, 0), role=None)
            wait_tiles(session, [PHOTO_NEW, PHOTO_OLD])
            e2e.check(sorted(os.listdir(media)) == sorted([PHOTO_NEW, PHOTO_OLD]),
                      "only the photos left in the media folder", str(sorted(os.listdir(media))))
            report.append("album after deleting: " + session.screenshot("album_after_delete"))

            status = session.stop()
            e2e.check(status == 0, "exit status 0 after SIGTERM", str(status))
    finally:
        shutil.rmtree(workdir, ignore_errors=True)
    print("\n".join(report))
    print("album and viewer: 3 files listed, photo rotated and zoomed, video played to its end and deleted")


if __name__ == "__main__":
    sys.exit(e2e.run(test))
