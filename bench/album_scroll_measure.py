#!/usr/bin/python3
"""The album of the real application over a large media folder, scrolled end to end
under Xvfb, and the process's resident memory.

The media folder gets FILES captures (default 10,000), half photos and half videos,
as hard links of a 1280 x 720 test-card PNG and a 2 s 1280 x 720 H.264 clip (each link
is a file of its own to the thumbnail cache; they share one modification time, so the
album's order among them is its own). The application starts with one simulated camera
and an empty thumbnail cache; the album opens from the home screen's button, the window
is set to WIDTHxHEIGHT (default 1080x650, the starting window), and the mouse wheel
scrolls the grid down in bursts (STEP clicks 15 ms apart, then a pause of PAUSE seconds
in which the shown tiles load) until a burst leaves the same tiles listed: the grid's
end. After SETTLE seconds the figures are read
from /proc/PID/status: VmRSS (resident now) and VmHWM (the peak), beside VmRSS with the
album open before the scroll, with the count of thumbnails in each size folder of the
cache. A screenshot of the album's end is kept in OUTPUT_DIR.

    bench/album_scroll_measure.py VIDORA OUTPUT_DIR [FILES] [WIDTHxHEIGHT]

Environment: STEP (default 40), PAUSE (default 0.5), SETTLE (default 10),
QUICK_BACKEND ("software", the default, or "opengl" for Mesa's). Other load on the
machine shows in the figures.
"""

import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e", "atspi"))
import vidora_e2e as e2e  # noqa: E402


def make_sources(folder):
    photo = os.path.join(folder, "card.png")
    e2e.ffmpeg_fixture("-f", "lavfi", "-i", "testsrc2=s=1280x720:r=1", "-frames:v", "1", photo)
    video = os.path.join(folder, "clip.mp4")
    e2e.ffmpeg_fixture("-f", "lavfi", "-i", "testsrc2=s=1280x720:r=30", "-t", "2", "-pix_fmt", "yuv420p", "-c:v", "libx264",
           "-preset", "veryfast", video)
    return photo, video


def names(count):
    """Capture names, a second apart."""
    start = time.mktime((2026, 1, 1, 0, 0, 0, 0, 0, -1))
    out = []
    for i in range(count):
        stamp = start + i
        kind, ext = ("Video", "mp4") if i % 2 else ("Photo", "png")
        out.append((time.strftime(kind + "_%Y%m%d_%H%M%S." + ext, time.localtime(stamp)), stamp))
    return out


def filler(photo, video, files):
    def prepare(session):
        folder = session.media_folder()
        os.makedirs(folder, exist_ok=True)
        for name, stamp in files:
            path = os.path.join(folder, name)
            os.link(video if name.endswith(".mp4") else photo, path)
        # Hard links share one inode: the times are the sources', set once.
        for source in (photo, video):
            os.utime(source, (files[-1][1], files[-1][1]))
    return prepare


def status_kb(pid, field):
    with open("/proc/%d/status" % pid, encoding="ascii") as f:
        for line in f:
            if line.startswith(field + ":"):
                return int(line.split()[1])
    return 0


def cache_counts(session):
    root = os.path.join(session.home, ".cache", "thumbnails")
    out = {}
    for size in ("normal", "large", "x-large", "xx-large", "fail/vidora-1.0"):
        d = os.path.join(root, size)
        out[size] = len(os.listdir(d)) if os.path.isdir(d) else 0
    return out


def xdotool(session, *args):
    r = subprocess.run(["xdotool"] + list(args), env=session.env, capture_output=True, text=True, timeout=120)
    e2e.check(r.returncode == 0, "xdotool " + " ".join(args), r.stderr.strip())
    return r.stdout


def test(make, count, size):
    step = int(os.environ.get("STEP", "40"))
    pause = float(os.environ.get("PAUSE", "0.5"))
    settle = float(os.environ.get("SETTLE", "10"))
    backend = os.environ.get("QUICK_BACKEND", "software")
    workdir = tempfile.mkdtemp(prefix="vidora-album-scroll-")
    photo, video = make_sources(workdir)
    files = names(count)
    with make(args=["--virtual-cameras", "1"], quick_backend=None if backend == "opengl" else backend,
              prepare=filler(photo, video, files)) as session:
        pid = session.app_process.pid
        session.press(session.text("LanguageIntl.album"))
        session.find(session.text("LanguageIntl.photoLib"), role="list")
        window = session.window_id()
        width, height = size
        xdotool(session, "windowsize", "--sync", window, str(width), str(height))
        xdotool(session, "windowmove", "--sync", window, "0", "0")
        e2e.wait_until(lambda: session.controls("list item"), "the album's tiles")
        time.sleep(settle)
        first = set(c.name for c in session.controls("list item"))
        opened = status_kb(pid, "VmRSS")
        session.screenshot("album_start_%dx%d" % size)

        # The grid fills the window below the header: the wheel over the window's middle.
        xdotool(session, "mousemove", "--window", window, str(width // 2), str(height * 2 // 3))
        # The end is where the wheel moves the grid no more: the same tiles after a burst.
        started = time.monotonic()
        bursts = 0
        shown = first
        while True:
            xdotool(session, "click", "--repeat", str(step), "--delay", "15", "5")
            bursts += 1
            time.sleep(pause)
            now_shown = set(c.name for c in session.controls("list item"))
            if now_shown == shown:
                break
            shown = now_shown
        # Hard links share their times, so the order of the tiles is the album's own
        # choice: the end is told by the grid standing still, after it moved.
        e2e.check(shown != first, "the grid scrolled by the wheel", "the same tiles after %d bursts" % bursts)
        scrolled = time.monotonic() - started
        time.sleep(settle)
        now = status_kb(pid, "VmRSS")
        peak = status_kb(pid, "VmHWM")
        shot = session.screenshot("album_end_%dx%d" % size)
        print("files=%d window=%dx%d backend=%s wheel=%d clicks in %.0f s" %
              (count, width, height, backend, bursts * step, scrolled))
        print("resident with the album open: %.0f MB" % (opened / 1024))
        print("resident after the scroll:    %.0f MB (peak %.0f MB)" % (now / 1024, peak / 1024))
        print("thumbnails in the cache: %s" % " ".join("%s=%d" % kv for kv in cache_counts(session).items()))
        print("screenshot: %s" % shot)
    subprocess.run(["rm", "-rf", workdir])


def main():
    count = int(sys.argv[3]) if len(sys.argv) > 3 else 10000
    size = tuple(int(v) for v in sys.argv[4].split("x")) if len(sys.argv) > 4 else (1080, 650)
    return e2e.run(lambda make: test(make, count, size))


if __name__ == "__main__":
    sys.exit(main())
