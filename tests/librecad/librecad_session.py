"""LibreCAD with the Blockdock plugin under Xvfb, driven with xdotool as a user drives it.

Used by the LibreCAD end-to-end test, the demo of ./run.sh --librecad and bench/librecad. Each
session has its own X server and scratch home: LibreCAD loads the plugin from the build tree
through ~/.librecad/plugins, and starts the panel of the build tree (BLOCKDOCK_PANEL).
"""

import os
import re
import shutil
import signal
import subprocess
import tempfile
import time

# The screen the panel computes its scale from: 1.28, as in scripts/demo.sh.
SCREEN = "1920x1080x24"
SCALE = 1.28


def px(design):
    """A panel position in design units, in pixels."""
    return int(design * SCALE)


class Failure(Exception):
    pass


class Session:
    def __init__(self, build, home=None, panel=None, env=None):
        self.build = os.path.realpath(build)
        self.home = home or tempfile.mkdtemp(prefix="blockdock-librecad-")
        self.panel = panel or os.path.join(self.build, "src/app/blockdock")
        self.extra_env = env or {}
        self.processes = []
        self.display = None
        self.librecad = None
        self.log_path = os.path.join(self.home, "librecad.log")

    # --- set-up -----------------------------------------------------------------------------

    def prepare_home(self, server_root="http://127.0.0.1:9", user=None, token=None):
        """The scratch home: the plugin, LibreCAD's settings without its first-start dialog and
        splash, and the panel's settings (with a [host] user when given)."""
        plugins = os.path.join(self.home, ".librecad/plugins")
        os.makedirs(plugins, exist_ok=True)
        plugin = os.path.join(self.build, "integrations/librecad/libblockdock-librecad.so")
        if not os.path.exists(plugin):
            raise Failure("the plugin is not built: " + plugin)
        link = os.path.join(plugins, os.path.basename(plugin))
        if not os.path.lexists(link):
            os.symlink(plugin, link)
        config = os.path.join(self.home, ".config")
        os.makedirs(os.path.join(config, "LibreCAD"), exist_ok=True)
        with open(os.path.join(config, "LibreCAD/LibreCAD.conf"), "w") as f:
            f.write("[Startup]\nFirstLoad=0\nShowSplash=0\n"
                    "[Geometry]\nWindowX=0\nWindowY=0\nWindowWidth=1100\nWindowHeight=1000\n")
        os.makedirs(os.path.join(config, "Tinydraft"), exist_ok=True)
        settings = "[options]\nServerRoot=%s\n" % server_root
        if user is not None:
            settings += "[host]\nuser=%s\ntoken=%s\n" % (user, token or "")
        with open(os.path.join(config, "Tinydraft/blockdock.ini"), "w") as f:
            f.write(settings)
        os.makedirs(os.path.join(self.home, "Documents"), exist_ok=True)
        run = os.path.join(self.home, "run")
        os.makedirs(run, exist_ok=True)
        os.chmod(run, 0o700)

    def environment(self):
        env = dict(os.environ)
        for name in ("WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "SESSION_MANAGER"):
            env.pop(name, None)
        env.update({
            "HOME": self.home,
            "XDG_CONFIG_HOME": os.path.join(self.home, ".config"),
            "XDG_RUNTIME_DIR": os.path.join(self.home, "run"),
            "XDG_DATA_HOME": os.path.join(self.home, ".local/share"),
            "XDG_CACHE_HOME": os.path.join(self.home, ".cache"),
            "BLOCKDOCK_PANEL": self.panel,
            "LC_ALL": env.get("LC_ALL") or "C.UTF-8",
        })
        if self.display:
            env["DISPLAY"] = self.display
        env.update(self.extra_env)
        return env

    def start_display(self):
        read, write = os.pipe()
        xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", SCREEN, "-nolisten", "tcp"],
                                pass_fds=[write], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write)
        self.processes.append(xvfb)
        number = b""
        with os.fdopen(read, "rb") as r:
            while not number.endswith(b"\n"):
                chunk = r.read(1)
                if not chunk:
                    raise Failure("Xvfb did not start")
                number += chunk
        self.display = ":" + number.decode().strip()

    def start_librecad(self):
        log = open(self.log_path, "w")
        self.librecad = subprocess.Popen(["librecad"], cwd=self.home, env=self.environment(),
                                         stdout=log, stderr=subprocess.STDOUT)
        self.processes.append(self.librecad)
        self.main_window = self.wait_window("^LibreCAD - ")

    def stop(self):
        for process in reversed(self.processes):
            if process.poll() is None:
                process.send_signal(signal.SIGTERM)
                try:
                    process.wait(5)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()

    # --- X ----------------------------------------------------------------------------------

    def xdotool(self, *args, check=True):
        result = subprocess.run(["xdotool", *map(str, args)], env=self.environment(),
                                capture_output=True, text=True)
        if check and result.returncode != 0:
            raise Failure("xdotool %s: %s" % (" ".join(map(str, args)), result.stderr.strip()))
        return result.stdout

    def wait_window(self, title, timeout=30):
        """The first visible window whose title matches: (id, x, y, width, height)."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            found = self.xdotool("search", "--onlyvisible", "--name", title, check=False).split()
            if found:
                geometry = self.xdotool("getwindowgeometry", "--shell", found[0])
                values = dict(line.split("=", 1) for line in geometry.split())
                return found[0], int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])
            self.check_alive()
            time.sleep(0.1)
        raise Failure("no window " + title)

    def check_alive(self):
        if self.librecad and self.librecad.poll() is not None:
            raise Failure("LibreCAD ended with %s; its log:\n%s" % (self.librecad.returncode, self.log()))

    def click(self, x, y, repeat=1):
        self.xdotool("mousemove", x, y, "click", "--repeat", repeat, "--delay", 80, 1)

    def focus_librecad(self):
        self.xdotool("windowfocus", "--sync", self.main_window[0])

    def keys(self, *keys):
        self.xdotool("key", "--delay", 60, *keys)

    def type(self, text):
        self.xdotool("type", "--delay", 30, "--", text)

    def screenshot(self, path, window="root", crop=None):
        """crop: "WxH+X+Y" of the screen to keep."""
        subprocess.run(["import", "-window", window, *(["-crop", crop, "+repage"] if crop else []), path],
                       env=self.environment(), check=True)

    # --- LibreCAD ---------------------------------------------------------------------------

    def log(self):
        with open(self.log_path, errors="replace") as f:
            return f.read()

    def wait_log(self, pattern, start=0, timeout=30):
        """The first match of pattern in LibreCAD's output after offset start."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            match = re.compile(pattern).search(self.log(), start)
            if match:
                return match
            self.check_alive()
            time.sleep(0.05)
        raise Failure("LibreCAD never wrote %r; its log:\n%s" % (pattern, self.log()[start:]))

    def menu(self, menu, item, until, timeout):
        """Picks a menu entry by keyboard until until() gives a result. The panel may take the
        keyboard back while it shows itself again (after a sign-in, say): then the menu never
        opened, and it is asked for again."""
        for attempt in range(3):
            self.focus_librecad()
            self.keys(menu)
            time.sleep(0.5)
            self.keys(item)
            try:
                return until(timeout)
            except Failure:
                if attempt == 2:
                    raise
                self.keys("Escape")

    def open_panel_from_menu(self):
        """Plugins → "Blockdock 图库" (the plugin from ~/.librecad/plugins comes first)."""
        return self.menu("alt+u", "Return", lambda timeout: self.wait_window("^Plinthos", timeout), 15)

    def panel_pids(self):
        """The panel processes LibreCAD started and that still run."""
        pids = []
        for entry in os.listdir("/proc"):
            try:
                with open("/proc/%s/stat" % entry) as f:
                    parent = f.read().rsplit(")", 1)[1].split()[1]
                if parent == str(self.librecad.pid) and os.path.realpath("/proc/%s/exe" % entry) == os.path.realpath(self.panel):
                    pids.append(int(entry))
            except (OSError, IndexError, ValueError):
                pass
        return pids

    def enter_point(self, x, y):
        """Answers LibreCAD's point prompt in its command line, as a user typing coordinates.
        Ctrl+M puts the keyboard there first: keys LibreCAD forwards to it may lose the first."""
        self.focus_librecad()
        self.keys("ctrl+m")
        time.sleep(0.2)
        self.type("%s,%s" % (x, y))
        self.keys("Return")

    def save_as_dxf(self, path, timeout=30):
        """File → Save as..., in LibreCAD's own file dialog, whose first file type is DXF."""
        if os.path.exists(path):
            os.remove(path)
        dialog = self.menu("alt+f", "a", lambda timeout: self.wait_window("^Save .*As", timeout), 5)
        time.sleep(0.5)
        self.xdotool("windowfocus", "--sync", dialog[0])
        self.type(path)
        self.keys("Return")
        # LibreCAD writes the file in pieces: done once it ends with its EOF tag.
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if os.path.exists(path):
                with open(path, "rb") as f:
                    f.seek(max(0, os.path.getsize(path) - 16))
                    if f.read().rstrip().endswith(b"EOF"):
                        return
            self.check_alive()
            time.sleep(0.1)
        raise Failure("LibreCAD did not save " + path)

    def quit(self, timeout=30):
        """File → Quit; LibreCAD ends, and with it the panel it started."""
        def ended(timeout):
            try:
                return self.librecad.wait(timeout)
            except subprocess.TimeoutExpired:
                raise Failure("LibreCAD did not quit")
        self.menu("alt+f", "q", ended, timeout)


def inserts_and_blocks(dxf_path):
    """The model space's INSERTs as (block, x, y, x scale, y scale, rotation), and every block
    definition that is not a layout, as name -> sorted entity types."""
    import ezdxf
    drawing = ezdxf.readfile(dxf_path)
    inserts = [(e.dxf.name, e.dxf.insert.x, e.dxf.insert.y, e.dxf.xscale, e.dxf.yscale, e.dxf.rotation)
               for e in drawing.modelspace() if e.dxftype() == "INSERT"]
    blocks = {b.name: sorted(e.dxftype() for e in b) for b in drawing.blocks if not b.name.startswith("*")}
    return inserts, blocks


def copy_block(source, folder, name=None):
    os.makedirs(folder, exist_ok=True)
    target = os.path.join(folder, name or os.path.basename(source))
    shutil.copyfile(source, target)
    return target
