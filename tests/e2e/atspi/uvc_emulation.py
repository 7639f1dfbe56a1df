"""The emulated UVC webcams (tests/uvcemu/) for end-to-end runs: starts `uvc-emulator
serve`, hands its environment to the application's sessions and talks to its control
socket.

    with UvcEmulator(emulator_path, frames_dir, cameras=2, no_zoom=[2]) as cams:
        with make(args=[...], env=cams.env) as session:
            cams.status(1)        # {"present": "1", "format": "MJPG", "size": "1920x1080", ...}
            cams.command("unplug", 1)
"""

import os
import subprocess

import vidora_e2e as e2e

# The USB identity of emulated camera n as the application's USB monitor reports it, and
# its capture device: camera 1 is a Logitech C920 (0x046d:0x082d) with the serial number
# 5A1D0001, the others generic cameras (0x0c45:0x6366) without one, known by their
# location (bus 1, port n+1). Their video nodes are /dev/video0, /dev/video2, ...
def device_id(number):
    if number == 1:
        return "%d-%d-5A1D0001" % (0x046D, 0x082D)
    return "%d-%d-%d" % (0x0C45, 0x6366, 0x01000000 | ((number + 1) << 20))


def capture_id(number):
    product = "046D082D" if number == 1 else "0C456366"
    return "0x01%d00000%s/video%d" % (number + 1, product, 2 * (number - 1))


def camera_name(number):
    return "HD Pro Webcam C920" if number == 1 else "USB 2.0 Camera"


class UvcEmulator:
    def __init__(self, binary, frames_dir, cameras=1, no_zoom=()):
        self.binary = binary
        self.args = ["--cameras", str(cameras), "--frames", frames_dir]
        for n in no_zoom:
            self.args += ["--no-zoom", str(n)]
        os.makedirs(frames_dir, exist_ok=True)
        self.process = None
        self.env = {}

    def __enter__(self):
        self.process = subprocess.Popen([self.binary, "serve"] + self.args, stdout=subprocess.PIPE,
                                        stderr=subprocess.PIPE, stdin=subprocess.DEVNULL, text=True,
                                        start_new_session=True)
        for line in self.process.stdout:
            line = line.strip()
            if line == "ready":
                break
            name, _, value = line.partition("=")
            self.env[name] = value
        if "VIDORA_UVCEMU_CONTROL" not in self.env:
            raise e2e.Failure("the UVC emulator to start", self.process.stderr.read())
        return self

    def __exit__(self, *exc):
        if self.process and self.process.poll() is None:
            try:
                self.command("quit")
            except e2e.Failure:
                self.process.terminate()
            try:
                self.process.wait(timeout=20)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        return False

    def command(self, *words):
        """Sends a command; answers the reply's words after "ok" (an error raises Failure)."""
        r = subprocess.run([self.binary, "ctl", self.env["VIDORA_UVCEMU_CONTROL"]] + [str(w) for w in words],
                           capture_output=True, text=True, timeout=60)
        answer = (r.stdout + r.stderr).strip()
        if r.returncode != 0:
            raise e2e.Failure("the emulator to carry out %r" % " ".join(str(w) for w in words), answer)
        return answer[2:].strip()

    def status(self, number):
        return dict(w.split("=", 1) for w in self.command("status", number).split() if "=" in w)

    def controls(self, number):
        """{name: (value, writes)}"""
        out = {}
        for word in self.command("controls", number).split():
            name, _, rest = word.partition("=")
            value, _, writes = rest.partition("/")
            out[name] = (int(value), int(writes))
        return out

    def control_log(self, number):
        """The writes in order, as (name, value)."""
        return [(w.split("=")[0], int(w.split("=")[1])) for w in self.command("control-log", number).split()]

    def wait_stream(self, number, expected, what=None, timeout=None, condition=None):
        """Waits until the camera's status has every field of `expected` (and
        `condition(status)` holds); answers the status."""
        last = {}

        def probe():
            nonlocal last
            last = self.status(number)
            ok = all(last.get(k) == v for k, v in expected.items())
            return last if ok and (condition is None or condition(last)) else None
        what = what or "camera %d with %s" % (number, " ".join("%s=%s" % kv for kv in expected.items()))
        return e2e.wait_until(probe, what, timeout,
                              describe=lambda: " ".join("%s=%s" % kv for kv in last.items()))
