"""The double-click on a block in the panel to its definition loaded in LibreCAD, timed with the
steady clock on both sides: this script reads it just before the click that completes the
double-click; the plugin logs it once the definition is in the drawing (category
blockdock.librecad). Each run inserts into a new drawing, so every run loads the block.

    insert_bench.py BUILD_DIR RUNS
"""

import os
import statistics
import subprocess
import sys
import tempfile
import time

root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "../..")
sys.path.insert(0, os.path.join(root, "tests/librecad"))
from librecad_session import Session, px  # noqa: E402


def main(build, runs):
    data = tempfile.mkdtemp(prefix="blockdock-bench-data-")
    subprocess.run([os.path.join(root, "scripts/real-drawings.sh"), data], check=True, stdout=subprocess.DEVNULL)
    session = Session(build, env={"QT_LOGGING_RULES": "blockdock.librecad.debug=true"})
    try:
        session.prepare_home()
        tessellary = os.path.join(session.home, "Documents/Tessellary")
        os.makedirs(tessellary)
        os.rename(os.path.join(data, "libraries/实物图纸"), os.path.join(tessellary, "实物图纸"))
        with open(os.path.join(tessellary, "Show.xml"), "w") as f:
            f.write("<root><item>实物图纸</item></root>")
        drawings = sorted(f for f in os.listdir(os.path.join(tessellary, "实物图纸/示例")) if f.endswith(".dwg"))
        session.start_display()
        session.start_librecad()
        _, wx, wy, _, _ = session.open_panel_from_menu()
        time.sleep(1.5)
        session.click(wx + px(60), wy + px(76) + 2 * (px(28) + 1) + px(14))   # the library's tab
        time.sleep(1)
        print("from the double-click to the definition loaded, ms (%d runs each):" % runs)
        for index, drawing in enumerate(drawings):
            x, y = wx + px(207) + index * px(148), wy + px(112)
            times = []
            parts = []  # to the plugin's request, the probe, LibreCAD's load
            for _ in range(runs):
                start = len(session.log())
                session.focus_librecad()
                session.keys("alt+f")                                        # File → New
                time.sleep(0.3)
                session.keys("n")
                time.sleep(0.5)
                session.click(x, y)
                time.sleep(0.05)
                clicked = time.monotonic() * 1000
                session.click(x, y)
                ready = session.wait_log(r"definition .* ready at ([0-9.]+)", start)
                request = session.wait_log(r"insert request at ([0-9.]+)", start)
                checked = session.wait_log(r"read checked at ([0-9.]+)", start)
                at = [float(m.group(1)) for m in (request, checked, ready)]
                times.append(at[2] - clicked)
                parts.append((at[0] - clicked, at[1] - at[0], at[2] - at[1]))
                session.wait_log("的插入点", start)
                session.enter_point(0, 0)
                session.wait_log("已插入", start)
            print("  %-24s median %6.1f  (%s)" % (os.path.splitext(drawing)[0], statistics.median(times),
                                                  " ".join("%.0f" % t for t in times)))
            print("  %-24s medians: panel to plugin %.1f, reading check %.1f, LibreCAD's load %.1f"
                  % ("", *(statistics.median(p[i] for p in parts) for i in range(3))))
        return 0
    except Exception:
        session.screenshot(os.path.join(build, "librecad-bench-failure.png"))
        print(session.log()[-3000:])
        raise
    finally:
        session.stop()


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], int(sys.argv[2])))
