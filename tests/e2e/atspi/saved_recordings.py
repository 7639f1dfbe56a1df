#!/usr/bin/python3
"""Recordings of the real application as they are saved, driven through the
accessibility tree, with the square simulated camera at 1080 x 1080 (chosen on the
settings screen, which also sets the Square 1080 record resolution) and an ffmpeg of the
test's own first on PATH: a stand-in that hands every run to the system's ffmpeg, or,
once told to fail, writes 300 KB of the recording into its output, says "Conversion
failed!" and exits 1, as ffmpeg does when a conversion breaks off half-way.

  1. A recording with the real ffmpeg: the camera records it at the record resolution,
     so it is saved as it is ("post-processing skipped: ..."; no conversion runs) and
     holds every frame the camera's log line counts as encoded, 1080 x 1080, as long as
     those frames at 30 fps.
  2. A recording whose square crop fails: told to fail, the stand-in's probe also reads
     the recording at 25 fps, so it is not taken as finished and goes through the steps
     (compressed, then cropped). The recording stays whole (ffprobe reads it, with
     every encoded frame and their length), no temporary output is left, and the log
     says the crop failed, never that it succeeded.

    saved_recordings.py VIDORA OUTPUT_DIR
"""

import os
import re
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import vidora_e2e as e2e  # noqa: E402
from home_screen import media, wait_new, wait_stable_file  # noqa: E402
from settings_screen import size_in, value_of  # noqa: E402

SQUARE = 3  # the simulated square camera
RECORD_SECONDS = 6
STOPPED = re.compile(r"\[Camera\] recording stopped: (.*) \((\d+) frames in, (\d+) encoded, (\d+) dropped\)")


def stand_in_ffmpeg(folder, real):
    """Writes the stand-in ffmpeg into `folder`; it fails while `folder`/fail exists.
    Each run that is not a probe ("-i FILE") appends its arguments to runs.txt."""
    path = os.path.join(folder, "ffmpeg")
    with open(path, "w", encoding="utf-8") as f:
        f.write("""#!/bin/sh
here="$(dirname "$0")"
if [ "$#" -eq 2 ]; then
  [ -e "$here/fail" ] || exec '%s' "$@"
  '%s' "$@" 2>&1 | sed 's/, 30 fps,/, 25 fps,/' >&2
  exit 1
fi
echo "$*" >> "$here/runs.txt"
if [ ! -e "$here/fail" ]; then exec '%s' "$@"; fi
input=""; previous=""
for argument; do [ "$previous" = -i ] && input="$argument"; previous="$argument"; done
for output; do :; done
head -c 307200 "$input" > "$output"
echo "Conversion failed!" >&2
exit 1
""" % (real, real, real))
    os.chmod(path, 0o755)
    return path


def log_text(session):
    path = session.log_path()
    e2e.check(path, "a log file of the application")
    with open(path, encoding="utf-8", errors="replace") as f:
        return f.read()


def record(session, what):
    """A recording of RECORD_SECONDS from the Record button; answers the saved video's
    path once the log says its post-processing ended (skipped, or the square crop
    either way), and the camera's frame counts of that recording (in, encoded,
    dropped)."""
    before = media(session, "Video_*.mp4")
    stops = len(STOPPED.findall(log_text(session)))
    session.press(session.says("record"))
    session.find(session.says("stopRecording"))
    time.sleep(RECORD_SECONDS)
    session.press(session.says("stopRecording"))
    video = wait_new(session, "Video_*.mp4", before, "a Video_*.mp4 after the %s" % what)
    ended = ("post-processing skipped: " + video, "macOS video square crop succeeded: " + video,
             "ffmpeg crop error: ")
    e2e.wait_until(lambda: any(line in log_text(session) for line in ended),
                   "the square crop of %s to end" % os.path.basename(video), timeout=300)
    session.find(session.says("record"), timeout=120)
    wait_stable_file(video)
    found = STOPPED.findall(log_text(session))
    e2e.check(len(found) == stops + 1, "one more \"recording stopped\" line", str(found[stops:]))
    _path, frames_in, encoded, dropped = found[-1]
    return video, int(frames_in), int(encoded), int(dropped)


def check_whole(video, encoded, report, label):
    """The saved video is 1080 x 1080 and holds the encoded frames, as long as they
    last at 30 fps."""
    width, height, frames, seconds = e2e.video_facts(video)
    report.append("%s: %s, %dx%d, %d frames, %.3f s" % (label, os.path.basename(video), width, height, frames,
                                                        seconds))
    e2e.check((width, height) == (1080, 1080), "%s at 1080x1080" % label, "%dx%d" % (width, height))
    e2e.check(frames == encoded, "%s with the %d encoded frames" % (label, encoded), "%d frames" % frames)
    e2e.check(abs(seconds - encoded / 30.0) <= 0.1, "%s %.2f s long (%d frames at 30 fps)" % (label, encoded / 30.0,
                                                                                              encoded),
              "%.3f s" % seconds)


def test(make):
    report = []
    real = shutil.which("ffmpeg")
    e2e.check(real, "the system's ffmpeg on PATH")
    tools = os.path.join(os.path.abspath(sys.argv[2]), "tools")
    shutil.rmtree(tools, ignore_errors=True)
    os.makedirs(tools)
    stand_in_ffmpeg(tools, real)
    env = {"PATH": tools + os.pathsep + os.environ.get("PATH", "")}
    with make(args=["--virtual-cameras", "3"], language="en", env=env) as session:
        # The square camera alone; the settings screen opens it at its largest size,
        # 1080 x 1080, with the Square 1080 record resolution.
        for number in (1, 2):
            session.command("unplug", str(number))
        session.wait_status({"selected": e2e.virtual_device_id(SQUARE), "streaming": "1"})
        session.press(session.text("LanguageIntl.setting"))
        camera_value = value_of(session, "LanguageIntl.cameraSetting")
        video_value = value_of(session, "LanguageIntl.videoSetting")
        e2e.check(size_in(camera_value) == (1080, 1080), "the camera box at 1080x1080", camera_value)
        report.append("square camera: camera box %r, video box %r" % (camera_value, video_value))
        session.press(session.says("back"))
        session.find(session.text("LanguageIntl.setting"))
        session.wait_status({"selected": e2e.virtual_device_id(SQUARE), "streaming": "1", "frame": "1080x1080"})

        # 1. Recorded at the record resolution: saved as it is, every encoded frame in it.
        video, frames_in, encoded, dropped = record(session, "recording with the real ffmpeg")
        report.append("recording 1: %d frames in, %d encoded, %d dropped" % (frames_in, encoded, dropped))
        e2e.check("post-processing skipped: " + video in log_text(session), "the recording saved as it is",
                  session.stderr_tail(5))
        runs_path = os.path.join(tools, "runs.txt")
        conversions = open(runs_path, encoding="utf-8").read() if os.path.exists(runs_path) else ""
        e2e.check(conversions == "", "no ffmpeg conversion for it", conversions)
        check_whole(video, encoded, report, "saved recording 1")

        # 2. The crop fails half-way: the recording stays as it was before the crop.
        with open(os.path.join(tools, "fail"), "w", encoding="utf-8"):
            pass
        video, frames_in, encoded, dropped = record(session, "recording whose crop fails")
        report.append("recording 2: %d frames in, %d encoded, %d dropped" % (frames_in, encoded, dropped))
        runs = open(runs_path, encoding="utf-8").read().splitlines()
        e2e.check(len(runs) == 1 and "crop=1080:1080" in runs[0], "one failing crop run of the stand-in", str(runs))
        log = log_text(session)
        e2e.check("macOS video square crop succeeded: " + video not in log, "no \"succeeded\" for the failed crop")
        failure = [line for line in log.splitlines() if "ffmpeg crop error: " in line]
        e2e.check(failure and "status 1" in failure[-1], "the crop's failure logged with ffmpeg's status", str(failure))
        report.append("log: %s" % failure[-1].strip())
        leftovers = [p for p in media(session, "*.mp4") if os.path.basename(p) != os.path.basename(video)
                     and "_cropped" in p]
        e2e.check(not leftovers, "no temporary output left", str(leftovers))
        check_whole(video, encoded, report, "saved recording 2 (crop failed)")

        status = session.stop()
        e2e.check(status == 0, "exit status 0 after SIGTERM", str(status))
    print("\n".join(report))
    with open(os.path.join(sys.argv[2], "saved_recordings.txt"), "w", encoding="utf-8") as f:
        f.write("\n".join(report) + "\n")
    print("saved recordings: passed")


if __name__ == "__main__":
    sys.exit(e2e.run(test))
