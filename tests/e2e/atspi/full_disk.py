#!/usr/bin/python3
"""A full disk, told in the user's language: the media folder's disk (a small tmpfs as
the data folder, filled up to about 8 MB free) refuses a recording, and the failure
notification the screen reader hears names the cause, the free space and the folder, in
English and in Chinese. The window is shown at 820 x 540 and at 1280 x 800; a screenshot
of the window with the notification is kept for each language and size in OUTPUT_DIR
(fulldisk-<language>-<width>x<height>.png).

Mounting the tmpfs needs root: elsewhere the run says it is skipped and passes.

    full_disk.py VIDORA OUTPUT_DIR
"""

import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import vidora_e2e as e2e  # noqa: E402

DISK_MB = 40
LEFT_MB = 8
SIZES = ((820, 540), (1280, 800))


class SmallDisk:
    """A tmpfs mounted as the session's data folder (where the media folder is), filled
    so that about LEFT_MB stay free; unmounted by close()."""

    def __init__(self):
        self.mounted = None

    def prepare(self, session):
        data = os.path.join(session.home, ".local", "share")
        r = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=%dm" % DISK_MB, "tmpfs", data],
                           capture_output=True, text=True)
        e2e.check(r.returncode == 0, "a tmpfs mounted at " + data, r.stderr.strip())
        self.mounted = data
        r = subprocess.run(["fallocate", "-l", "%dM" % (DISK_MB - LEFT_MB), os.path.join(data, "filler")],
                           capture_output=True, text=True)
        e2e.check(r.returncode == 0, "the disk filled", r.stderr.strip())

    def free_mb(self):
        st = os.statvfs(self.mounted)
        return st.f_bavail * st.f_frsize // (1024 * 1024)

    def close(self):
        if self.mounted:
            subprocess.run(["umount", "-l", self.mounted], capture_output=True)
            self.mounted = None


def can_mount():
    return os.geteuid() == 0


def run_language(make, language, out_dir, report):
    disk = SmallDisk()
    try:
        with make(args=["--virtual-cameras", "1"], language=language, prepare=disk.prepare) as session:
            session.frames_advance({"selected": e2e.virtual_device_id(1), "streaming": "1"})
            folder = session.media_folder()
            for width, height in SIZES:
                session.resize_window(width, height)
                told = session.says("noRoomToRecord", disk.free_mb(), folder)
                heard = session.text("LanguageIntl.fail") + ": " + told

                # A notification stays a few seconds: pressed again if one was missed.
                def refused():
                    session.press(session.says("record"))
                    return session._wait_match(heard, None, 8)
                e2e.wait_until(refused, "the notification %r" % heard, timeout=60,
                               describe=lambda: session._describe_controls())
                shot = session.window_screenshot("fulldisk-%s-%dx%d" % (language, width, height))
                e2e.check(session.status().get("recording") != "1", "no recording on the full disk",
                          str(session.status()))
                report.append("%s %dx%d: heard %r; %s" % (language, width, height, heard, os.path.basename(shot)))
                # Each picture shows one notification.
                session.wait_gone(heard, role=None)
            log = open(session.log_path(), encoding="utf-8", errors="replace").read()
            e2e.check("Recording refused: only %d MB free" % disk.free_mb() in log, "the refusal in the log")
    finally:
        disk.close()


def test(make):
    if not can_mount():
        print("full disk: skipped (mounting a tmpfs needs root)")
        return
    report = []
    for language in ("en", "zh"):
        run_language(make, language, sys.argv[2], report)
    print("\n".join(report))
    print("full disk: passed")


if __name__ == "__main__":
    sys.exit(e2e.run(test))
