"""Drives the real Vidora window through the accessibility tree (AT-SPI), as a screen
reader would, for end-to-end tests.

A `Desktop` is an X server (Xvfb), a D-Bus session bus and the accessibility bus of the
test's own; a `Session` runs the application on it with a home, XDG folders and
temporary folder of its own (so media, preferences, logs and the simulated cameras'
command socket are that run's alone). Controls are found by accessible name and role, pressed with their
default action, keys go through XTEST (xdotool), screenshots through ffmpeg's x11grab.

Any failed expectation raises `Failure`; `run()` prints it as one line, with the path of
a screenshot taken at that moment and the tail of the application's log, and every
process the session started is ended, whatever happened.

Needs /usr/bin/python3 with Debian's python3-pyatspi, at-spi2-core, dbus, xvfb, xdotool
and ffmpeg (scripts/setup installs them).
"""

import collections
import ctypes
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import traceback
import xml.etree.ElementTree as ElementTree

# Waits scale with VIDORA_E2E_TIMEOUT_SCALE (sanitizer builds run several times slower).
TIMEOUT_SCALE = float(os.environ.get("VIDORA_E2E_TIMEOUT_SCALE", "1"))
DEFAULT_TIMEOUT = 20.0
POLL = 0.1

SOURCE_ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", ".."))
CATALOGUES = os.path.join(SOURCE_ROOT, "app", "localization", "translations")

_PR_SET_CHILD_SUBREAPER = 36


Control = collections.namedtuple("Control", "name role selected")


class Failure(Exception):
    """An expectation that did not hold: `expected` what should have been, `found` what was."""

    def __init__(self, expected, found=""):
        super().__init__(expected)
        self.expected = expected
        self.found = found

    def line(self):
        return "expected " + self.expected + ("; found " + self.found if self.found else "")


def catalogue(language):
    """The texts of a language's catalogue, by message id ("LanguageIntl.setting")."""
    tree = ElementTree.parse(os.path.join(CATALOGUES, "vidora_%s.ts" % language))
    texts = {}
    for message in tree.iter("message"):
        translation = message.find("translation")
        source = message.find("source")
        text = translation.text if translation is not None and translation.text else None
        texts[message.get("id")] = text if text is not None else (source.text if source is not None else "")
    return texts


def fill(text, *args):
    """A catalogue text with its %1, %2, ... replaced by `args`, in one pass (a place
    without an argument stays as it is)."""
    def value(m):
        n = int(m.group(1))
        return str(args[n - 1]) if n <= len(args) else m.group(0)
    return re.sub(r"%(\d)", value, text)


def _scaled(timeout):
    return (DEFAULT_TIMEOUT if timeout is None else timeout) * TIMEOUT_SCALE


def ffmpeg_fixture(*args, timeout=300):
    """Makes a fixture file with ffmpeg (overwriting, quiet); a failure is the test's."""
    r = subprocess.run(["ffmpeg", "-y", "-loglevel", "error"] + list(args), capture_output=True, text=True,
                       timeout=timeout)
    check(r.returncode == 0, "ffmpeg to make a fixture", r.stderr.strip())


def wait_until(probe, expected, timeout=None, describe=None):
    """Calls `probe` until it answers something true and answers that; raises Failure
    saying what was `expected` (and what `describe` answers then) when `timeout` seconds
    pass first."""
    end = time.monotonic() + _scaled(timeout)
    while True:
        value = probe()
        if value:
            return value
        if time.monotonic() >= end:
            raise Failure(expected + " within %.0f s" % _scaled(timeout), describe() if describe else "")
        time.sleep(POLL)


class Desktop:
    """An X server (Xvfb), a D-Bus session bus and the accessibility bus, shared by the
    application runs of one test process (the accessibility client connects once)."""

    def __init__(self, screen=(1280, 800)):
        self.screen = screen
        self.display = None
        self.env = None
        self._processes = []  # (name, Popen), in start order

    def start(self):
        # Orphans of the helpers (the accessibility bus's daemon and registry) come back
        # to this process, so stop() finds and ends them too.
        ctypes.CDLL(None, use_errno=True).prctl(_PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0)
        self.runtime = tempfile.mkdtemp(prefix="vidora-e2e-desktop-")
        env = {k: v for k, v in os.environ.items()
               if not k.startswith(("QT_", "DBUS_", "AT_SPI", "LC_", "XDG_", "WAYLAND_"))}
        env.update({"LANG": "C.UTF-8", "XDG_RUNTIME_DIR": self.runtime})
        self.display = self._start_xvfb(env)
        env["DISPLAY"] = self.display
        env["DBUS_SESSION_BUS_ADDRESS"] = self._read_line_from(
            ["dbus-daemon", "--session", "--nofork", "--print-address={fd}"], env, "dbus-daemon")
        # The accessibility bus; the application and the test find it through the session bus.
        spawn(self._processes, "at-spi-bus-launcher", ["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"],
              env)
        self.env = env
        # pyatspi reads the session bus from the environment when it first connects.
        os.environ["DBUS_SESSION_BUS_ADDRESS"] = env["DBUS_SESSION_BUS_ADDRESS"]
        os.environ["DISPLAY"] = self.display

        def answered():
            r = subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
                                "org.a11y.Bus.GetAddress"], env=env, capture_output=True, text=True)
            return r.returncode == 0
        wait_until(answered, "the accessibility bus (org.a11y.Bus) to answer", timeout=10)
        return self

    def _read_line_from(self, argv, env, name):
        """Starts a helper that writes one line to the descriptor put in place of "{fd}"
        and answers that line."""
        read_end, write_end = os.pipe()
        argv = [a.replace("{fd}", str(write_end)) for a in argv]
        try:
            process = subprocess.Popen(argv, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                       stdin=subprocess.DEVNULL, pass_fds=(write_end,), start_new_session=True)
        finally:
            os.close(write_end)
        self._processes.append((name, process))
        with os.fdopen(read_end, "rb") as pipe:
            line = pipe.readline().decode().strip()
        if not line:
            raise Failure("%s to start" % name, "it wrote nothing (exit status %s)" % process.poll())
        return line

    def _start_xvfb(self, env):
        w, h = self.screen
        # Xvfb picks a free display number and writes it to the descriptor.
        number = self._read_line_from(["Xvfb", "-displayfd", "{fd}", "-screen", "0", "%dx%dx24" % (w, h),
                                       "-nolisten", "tcp", "-noreset"], env, "Xvfb")
        return ":" + number

    def screenshot(self, path):
        w, h = self.screen
        r = subprocess.run(["ffmpeg", "-y", "-loglevel", "error", "-f", "x11grab", "-video_size", "%dx%d" % (w, h),
                            "-i", self.display, "-frames:v", "1", path], env=self.env, capture_output=True,
                           text=True, timeout=60)
        if r.returncode != 0:
            raise Failure("a screenshot in " + path, r.stderr.strip())
        return path

    def stop(self):
        for _name, process in reversed(self._processes):
            end_group(process)
        self._processes = []
        end_adopted_orphans()
        if getattr(self, "runtime", None):
            shutil.rmtree(self.runtime, ignore_errors=True)
            self.runtime = None


def spawn(processes, name, argv, env, stdout=None, stderr=None):
    """Starts a process in a process group of its own and lists it in `processes`."""
    out = open(stdout, "wb") if stdout else subprocess.DEVNULL
    err = open(stderr, "wb") if stderr else subprocess.DEVNULL
    try:
        process = subprocess.Popen(argv, env=env, stdout=out, stderr=err, stdin=subprocess.DEVNULL,
                                   start_new_session=True)
    finally:
        for f in (out, err):
            if f is not subprocess.DEVNULL:
                f.close()
    processes.append((name, process))
    return process


def end_group(process):
    """SIGTERM to the process's group, SIGKILL after 5 s."""
    try:
        os.killpg(process.pid, signal.SIGTERM)
    except (ProcessLookupError, PermissionError):
        pass
    try:
        process.wait(timeout=5)
    except subprocess.TimeoutExpired:
        try:
            os.killpg(process.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        process.wait()


def end_adopted_orphans():
    """Kills and reaps every remaining child of this process (orphans it adopted as
    their subreaper included)."""
    me = os.getpid()
    for _ in range(50):
        children = []
        for entry in os.listdir("/proc"):
            if not entry.isdigit():
                continue
            try:
                with open("/proc/%s/stat" % entry) as f:
                    fields = f.read().rsplit(")", 1)[1].split()
            except OSError:
                continue
            if int(fields[1]) == me:
                children.append(int(entry))
        if not children:
            return
        for pid in children:
            try:
                os.kill(pid, signal.SIGKILL)
                os.waitpid(pid, 0)
            except (ProcessLookupError, ChildProcessError):
                pass


class Session:
    """One run of the application on a Desktop, with a home of its own.

    app:      the vidora executable
    out_dir:  where screenshots and, on failure, the logs go (created)
    args:     the application's arguments (e.g. ["--virtual-cameras", "3"])
    language: the catalogue language stored in the preferences ("en", "zh", ...)
    env:      further environment for the application
    quick_backend: Qt Quick's scene graph backend: "software" (default; quick, also in
              sanitizer builds) or None for the default OpenGL one (Mesa's), which is
              needed to see video in the previews. VIDORA_E2E_QUICK_BACKEND overrides it
              (the sanitizer build sets "software": it stalls in the GL emulation).
    prepare:  called with the Session once its home exists and before the application
              starts (e.g. to put files into media_folder())
    """

    def __init__(self, desktop, app, out_dir, args=(), language="en", env=None, quick_backend="software",
                 prepare=None):
        self.desktop = desktop
        self.app = os.path.abspath(app)
        self.out_dir = os.path.abspath(out_dir)
        self.args = list(args)
        self.language = language
        self.extra_env = dict(env or {})
        self.quick_backend = os.environ.get("VIDORA_E2E_QUICK_BACKEND", quick_backend)
        self.prepare = prepare
        self.texts = catalogue(language)
        self.root = None
        self._processes = []
        self.app_process = None
        self._app_root = None
        self._window = None
        self.evidence = None
        self._last_press = 0.0
        self.stderr_path = ""

    # --- start and stop -------------------------------------------------------------

    def __enter__(self):
        try:
            self.start()
        except BaseException:
            self.keep_evidence()
            self.stop()
            raise
        return self

    def __exit__(self, kind, value, tb):
        if kind is not None:
            self.keep_evidence()
        self.stop()
        return False

    def keep_evidence(self):
        """On a failure: a screenshot, the application's log and standard error into
        out_dir (once)."""
        if self.evidence is not None or not self.root:
            return
        self.evidence = {}
        try:
            self.evidence["screenshot"] = self.screenshot("FAILED")
        except Exception as error:  # the X server may be what failed
            self.evidence["screenshot"] = "(none: %s)" % error
        log = self.log_path()
        if log:
            kept = os.path.join(self.out_dir, "FAILED.log")
            shutil.copy(log, kept)
            self.evidence["log"] = kept
        if self.stderr_path and os.path.exists(self.stderr_path):
            kept = os.path.join(self.out_dir, "FAILED.stderr")
            shutil.copy(self.stderr_path, kept)
            self.evidence["stderr"] = kept

    def start(self):
        os.makedirs(self.out_dir, exist_ok=True)
        self.root = tempfile.mkdtemp(prefix="vidora-e2e-")
        home = os.path.join(self.root, "home")
        for d in ("", ".config/Vidora", ".local/share", ".cache", "tmp"):
            os.makedirs(os.path.join(home, d), exist_ok=True)
        self.home = home
        self._write_language()
        if self.prepare:
            self.prepare(self)
        env = dict(self.desktop.env)
        env.update({
            "HOME": home,
            "XDG_CONFIG_HOME": os.path.join(home, ".config"),
            "XDG_DATA_HOME": os.path.join(home, ".local/share"),
            "XDG_CACHE_HOME": os.path.join(home, ".cache"),
            # The simulated cameras' command socket lives in the temporary folder: this
            # run's alone, whatever else runs on the machine.
            "TMPDIR": os.path.join(home, "tmp"),
            "QT_QPA_PLATFORM": "xcb",
            "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
        })
        if self.quick_backend:
            env["QT_QUICK_BACKEND"] = self.quick_backend
        env.update(self.extra_env)
        self.env = env
        self.app_env = env
        self.stdout_path = os.path.join(self.root, "app.out")
        self.stderr_path = os.path.join(self.root, "app.err")
        self.app_process = spawn(self._processes, "vidora", [self.app] + self.args, env,
                                 stdout=self.stdout_path, stderr=self.stderr_path)
        self._app_root = wait_until(self._find_application, "the application on the accessibility bus",
                                    describe=self._app_state)

    def media_folder(self):
        """The folder the application keeps its photos and videos in
        (<XDG_DATA_HOME>/<organisation>/<application>/Vidora/)."""
        return os.path.join(self.home, ".local", "share", "Vidora", "Vidora", "Vidora")

    def _write_language(self):
        # The language preference the application reads at start-up.
        path = os.path.join(self.home, ".config", "Vidora", "Vidora.conf")
        with open(path, "w", encoding="utf-8") as f:
            f.write("[General]\nSpKeys.app_language=%s\n" % self.language)

    def _app_state(self):
        if self.app_process and self.app_process.poll() is not None:
            return "the application ended with status %s: %s" % (self.app_process.returncode, self.stderr_tail(3))
        return "the application runs but is not listed"

    def _find_application(self):
        self._check_alive()
        import pyatspi
        from gi.repository import Atspi
        # A busy application (a sanitizer build on a loaded machine) may take seconds to
        # answer a call; the library's own limit (800 ms) would lose a press it still runs.
        Atspi.set_timeout(60000, 60000)
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            try:
                child = desktop.getChildAtIndex(i)
                if child is not None and child.get_process_id() == self.app_process.pid:
                    return child
            except Exception:  # an application that went away while listed
                continue
        return None

    def stop(self):
        """Ends the application (SIGTERM, then SIGKILL after 15 s) and answers its exit
        status (None when it had to be killed or never started); removes its home."""
        status = None
        if self.app_process is not None and self.app_process.poll() is None:
            self.app_process.terminate()
            try:
                status = self.app_process.wait(timeout=15 * TIMEOUT_SCALE)
            except subprocess.TimeoutExpired:
                pass
        elif self.app_process is not None:
            status = self.app_process.returncode
        for _name, process in reversed(self._processes):
            end_group(process)
        self._processes = []
        if self.root:
            shutil.rmtree(self.root, ignore_errors=True)
            self.root = None
        return status

    # --- the application ------------------------------------------------------------

    def _check_alive(self):
        if self.app_process is not None and self.app_process.poll() is not None:
            raise Failure("the application to keep running",
                          "it ended with status %s: %s" % (self.app_process.returncode, self.stderr_tail(3)))

    def text(self, key, *args):
        """The catalogue text of a message id in the session's language, its %1, %2, ...
        replaced by `args` ("LanguageIntl.zoomLevel", "2X")."""
        return fill(self.texts[key], *args)

    def says(self, name, *args):
        """The text of "LanguageIntl.<name>" in the session's language: what screen
        readers (and these tests) call a control ("takePhoto")."""
        return self.text("LanguageIntl." + name, *args)

    def selector_name(self, device=""):
        """The device selector's name naming `device` (without it: what the name starts with)."""
        return self.says("camera") + ": " + device

    def delay_prefix(self):
        """What the delay button's name starts with, whatever the delay."""
        return os.path.commonprefix([self.says("photoDelayOff"), self.says("photoDelaySeconds").split("%1")[0]])

    def zoom_prefix(self):
        """What the zoom button's name starts with, whatever the zoom."""
        return self.says("zoomLevel").split("%1")[0]

    def stderr_tail(self, lines=20):
        try:
            with open(self.stderr_path, encoding="utf-8", errors="replace") as f:
                return " | ".join(f.read().strip().splitlines()[-lines:])
        except (OSError, AttributeError):
            return ""

    def log_path(self):
        """The newest log file (Documents/app_logs/<date>/<time>.log), or None."""
        logs = []
        for folder, _dirs, files in os.walk(os.path.join(self.home, "Documents", "app_logs")):
            logs += [os.path.join(folder, f) for f in files if f.endswith(".log")]
        return max(logs, key=os.path.getmtime) if logs else None

    # --- the accessibility tree -----------------------------------------------------

    def _walk(self, node, depth=0):
        if depth > 60:
            return
        try:
            count = node.childCount
        except Exception:
            return
        for i in range(count):
            try:
                child = node.getChildAtIndex(i)
            except Exception:
                continue
            if child is None:
                continue
            yield child
            yield from self._walk(child, depth + 1)

    def controls(self, role=None):
        """Every named control showing now, in tree order, as Control(name, role,
        selected)."""
        import pyatspi
        self._check_alive()
        self._app_root.clearCache()
        found = []
        for node in self._walk(self._app_root):
            try:
                name, node_role = node.name, node.getRoleName()
                if not name or (role is not None and node_role != role):
                    continue
                state = node.getState()
                if state.contains(pyatspi.STATE_SHOWING):
                    found.append(Control(name, node_role, state.contains(pyatspi.STATE_SELECTED)))
            except Exception:  # a control that went away while listed
                continue
        return found

    def _match(self, name, role, prefix):
        import pyatspi
        self._check_alive()
        self._app_root.clearCache()
        for node in self._walk(self._app_root):
            try:
                node_name = node.name
                if not node_name:
                    continue
                if (node_name.startswith(name) if prefix else node_name == name) and \
                        (role is None or node.getRoleName() == role) and \
                        node.getState().contains(pyatspi.STATE_SHOWING):
                    return node
            except Exception:
                continue
        return None

    def _describe_controls(self, role=None):
        names = ["%s (%s)" % (c.name, c.role) for c in self.controls(role)]
        return "showing: " + (", ".join(names) if names else "no named control")

    def find(self, name, role="push button", prefix=False, timeout=None):
        """The showing control with this accessible name (or name prefix) and role,
        waited for."""
        what = "a %s %s %r" % (role or "control", "named starting with" if prefix else "named", name)
        return wait_until(lambda: self._match(name, role, prefix), what, timeout,
                          describe=lambda: self._describe_controls())

    def _wait_match(self, name, role, timeout):
        """The showing control with this exact name and role once it shows within
        `timeout` seconds, or None."""
        try:
            return wait_until(lambda: self._match(name, role, False), "", timeout)
        except Failure:
            return None

    def wait_gone(self, name, role="push button", prefix=False, timeout=None):
        what = "the %s %r to go" % (role or "control", name)
        wait_until(lambda: self._match(name, role, prefix) is None, what, timeout,
                   describe=lambda: self._describe_controls())

    # The application ignores a tap that follows an accepted one within 500 ms (its tap
    # gate, TapGate::kIntervalMs); presses are spaced a little wider.
    TAP_GATE = 0.55

    def press(self, name, role="push button", prefix=False, timeout=None):
        """Finds a control and runs its default action (a button's press)."""
        node = self.find(name, role, prefix, timeout)
        pause = self._last_press + self.TAP_GATE - time.monotonic()
        if pause > 0:
            time.sleep(pause)
        action = node.queryAction()
        done = action.nActions >= 1 and action.doAction(0)
        # The application answers the action once it has run it, so the gate counts from
        # the answer: a busy application takes the press later than it was sent.
        self._last_press = time.monotonic()
        if not done:
            raise Failure("%r to take its press action" % name, "%d action(s), the press refused" % action.nActions)
        return node

    def name_of(self, prefix, role="push button", accept=None, what=None, timeout=None):
        """The full accessible name of the showing control whose name starts with
        `prefix`, waited for until `accept(name)` holds when given."""
        def probe():
            node = self._match(prefix, role, True)
            name = node.name if node is not None else None
            return name if name and (accept is None or accept(name)) else None
        return wait_until(probe, what or "a %s named starting with %r" % (role or "control", prefix), timeout,
                          describe=lambda: self._describe_controls())

    def buttons(self):
        """The names of the push buttons showing now."""
        return [c.name for c in self.controls("push button")]

    def open_pop(self, name):
        """Presses the control named starting with `name` and answers the names of the
        buttons the pop-up added, once they read the same twice running."""
        before = set(self.buttons())
        self.press(name, prefix=True)
        last = []

        def settled():
            nonlocal last
            rows, previous = [b for b in self.buttons() if b not in before], last
            last = rows
            return rows if rows and rows == previous else None
        return wait_until(settled, "the pop-up of %r to open with rows" % name,
                          describe=lambda: "buttons: %s" % self.buttons())

    # --- keys and pictures ----------------------------------------------------------

    def window_id(self):
        if self._window is None:
            r = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--pid", str(self.app_process.pid)],
                               env=self.env, capture_output=True, text=True, timeout=30 * TIMEOUT_SCALE)
            ids = r.stdout.split()
            if not ids:
                raise Failure("a visible window of the application", r.stderr.strip())
            self._window = ids[0]
        return self._window

    def key(self, *keys):
        """Focuses the window and types the keys through XTEST ("Escape", "Tab", "r")."""
        self._check_alive()
        r = subprocess.run(["xdotool", "windowfocus", "--sync", self.window_id(), "key"] + list(keys),
                           env=self.env, capture_output=True, text=True, timeout=30)
        if r.returncode != 0:
            raise Failure("xdotool to type %s" % " ".join(keys), r.stderr.strip())

    def window_geometry(self):
        """(x, y, width, height) of the application's window."""
        r = subprocess.run(["xdotool", "getwindowgeometry", "--shell", self.window_id()], env=self.env,
                           capture_output=True, text=True, timeout=30)
        fields = dict(line.split("=", 1) for line in r.stdout.split() if "=" in line)
        return tuple(int(fields.get(k, 0)) for k in ("X", "Y", "WIDTH", "HEIGHT"))

    def resize_window(self, width, height):
        """Puts the window at the screen's top left corner at width x height, waited for."""
        subprocess.run(["xdotool", "windowsize", self.window_id(), str(width), str(height),
                        "windowmove", self.window_id(), "0", "0"], env=self.env, capture_output=True, timeout=30)
        wait_until(lambda: self.window_geometry() == (0, 0, width, height), "the window at 0,0 %dx%d" % (width, height),
                   describe=lambda: "geometry %s" % (self.window_geometry(),))

    def window_screenshot(self, label):
        """Saves the window alone as <out_dir>/<label>.png and answers the path."""
        x, y, w, h = self.window_geometry()
        path = os.path.join(self.out_dir, re.sub(r"[^A-Za-z0-9_.-]+", "_", label) + ".png")
        r = subprocess.run(["ffmpeg", "-y", "-loglevel", "error", "-f", "x11grab", "-video_size", "%dx%d" % (w, h),
                            "-i", "%s+%d,%d" % (self.desktop.display, x, y), "-frames:v", "1", path],
                           env=self.env, capture_output=True, text=True, timeout=60)
        if r.returncode != 0:
            raise Failure("a screenshot of the window in " + path, r.stderr.strip())
        return path

    def screenshot(self, label):
        """Saves the whole screen as <out_dir>/<label>.png and answers the path."""
        path = os.path.join(self.out_dir, re.sub(r"[^A-Za-z0-9_.-]+", "_", label) + ".png")
        return self.desktop.screenshot(path)

    # --- the simulated cameras ------------------------------------------------------

    def command(self, *words):
        """Sends a command to the simulated cameras' control socket; answers the reply
        (an error reply raises Failure)."""
        r = subprocess.run([self.app, "--virtual-camera-command", " ".join(words)], env=self.app_env,
                           capture_output=True, text=True, timeout=30)
        answer = (r.stdout + r.stderr).strip()
        if r.returncode != 0:
            raise Failure("the command %r to be carried out" % " ".join(words), answer)
        return answer

    def status(self):
        """The fields of the `status` answer as a dict (selected, camera, streaming, ...)."""
        answer = self.command("status")
        return dict(word.split("=", 1) for word in answer.split()[1:] if "=" in word)

    def wait_status(self, expected, what=None, timeout=None, condition=None):
        """Waits until every field in `expected` has its value, and `condition(status)`
        holds when given (the socket may not be listening yet at first); answers the
        status."""
        last = {}

        def probe():
            nonlocal last
            self._check_alive()
            try:
                last = self.status()
            except Failure as failure:
                last = {"answer": failure.found}
                return None
            matches = all(last.get(k) == v for k, v in expected.items())
            return last if matches and (condition is None or condition(last)) else None
        what = what or "status " + " ".join("%s=%s" % kv for kv in expected.items())
        return wait_until(probe, what, timeout,
                          describe=lambda: "status " + " ".join("%s=%s" % kv for kv in last.items()))

    def frames_advance(self, expected):
        """Waits for the status `expected` and then for the preview's frames to move on
        by more than five; answers the status."""
        start = int(self.wait_status(expected)["frames"])
        return self.wait_status(expected, "the preview's frames to advance past %d with %s" % (start + 5, expected),
                                condition=lambda s: int(s["frames"]) > start + 5)


def virtual_device_id(number):
    """The USB device id of simulated camera n: vendor 0x1209, product 0x5643, location
    0xFE000000 | n << 20."""
    return "%d-%d-%d" % (0x1209, 0x5643, 0xFE000000 | (number << 20))


def virtual_capture_id(number):
    """The capture-device identifier of simulated camera n (location, vendor, product,
    "vcamN")."""
    return "0x%08X%04X%04X/vcam%d" % (0xFE000000 | (number << 20), 0x1209, 0x5643, number)


def video_facts(path):
    """(width, height, frames, seconds) of a video as ffprobe reads it, counting its frames."""
    r = subprocess.run(["ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                        "stream=width,height,nb_read_frames:format=duration", "-of", "json", path],
                       capture_output=True, text=True, timeout=120)
    check(r.returncode == 0, "ffprobe to read %s" % path, r.stderr.strip())
    info = json.loads(r.stdout)
    stream = info.get("streams", [{}])[0]
    return (int(stream.get("width", 0)), int(stream.get("height", 0)), int(stream.get("nb_read_frames", 0) or 0),
            float(info.get("format", {}).get("duration", 0) or 0))


def check(condition, expected, found=""):
    if not condition:
        raise Failure(expected, found)


def run(test, screen=(1280, 800)):
    """Runs `test(session_factory)` on a Desktop of `screen` pixels and answers the exit
    status for sys.exit: 0 when it passed, 1 with one line (what was expected, what was
    found, the screenshot) when it failed. `session_factory(**kw)` makes a Session (see
    its arguments but the first three) that is ended whatever happens."""
    if len(sys.argv) < 3:
        print("usage: %s VIDORA OUTPUT_DIR" % sys.argv[0])
        return 2
    app, out_dir = sys.argv[1], sys.argv[2]
    os.makedirs(out_dir, exist_ok=True)
    for stale in ("FAILED.png", "FAILED.log", "FAILED.stderr"):
        if os.path.exists(os.path.join(out_dir, stale)):
            os.remove(os.path.join(out_dir, stale))
    desktop = Desktop(screen)
    sessions = []

    def make(**kw):
        session = Session(desktop, app, out_dir, **kw)
        sessions.append(session)
        return session

    message = None
    try:
        desktop.start()
        test(make)
    except Failure as failure:
        message = failure.line()
    except Exception as error:  # a fault of the test or of pyatspi
        traceback.print_exc()
        message = "no error, got %s: %s" % (type(error).__name__, error)
    finally:
        evidence = {}
        for session in sessions:
            if message is not None:
                session.keep_evidence()
            session.stop()
            evidence = session.evidence or evidence
        desktop.stop()
    if message is None:
        return 0
    log = evidence.get("log")
    if log:
        with open(log, encoding="utf-8", errors="replace") as f:
            print("--- %s (tail)\n%s" % (log, "".join(f.readlines()[-30:])), end="")
    shot = evidence.get("screenshot")
    print("FAIL: %s%s" % (message, "; screenshot: " + shot if shot else ""))
    return 1
