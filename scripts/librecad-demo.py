#!/usr/bin/python3
"""The LibreCAD demo without a display (./run.sh --librecad): under Xvfb, in a scratch home,
LibreCAD with the plugin opens the panel from its Plugins menu; the panel downloads the library
of real drawings from the reference server; a block is double-clicked and a point clicked in the
drawing; the drawing is saved as DXF and the INSERT found in it printed; a picture of LibreCAD
with the inserted block is saved.

    librecad-demo.py SERVER_URL BUILD_DIR USER TOKEN
"""

import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../tests/librecad"))
from librecad_session import Failure, Session, inserts_and_blocks, px  # noqa: E402

LIBRARY = "实物图纸"


def main(server, build, user, token):
    session = Session(build)
    try:
        session.prepare_home(server_root=server, user=user, token=token)
        tessellary = os.path.join(session.home, "Documents/Tessellary")
        os.makedirs(tessellary, exist_ok=True)
        # The library is shown as a tab but not installed: the panel offers "下载图库".
        with open(os.path.join(tessellary, "Show.xml"), "w") as f:
            f.write("<root><item>%s</item></root>" % LIBRARY)
        session.start_display()
        session.start_librecad()
        print("LibreCAD runs on %s (home %s); Plugins → Blockdock 图库" % (session.display, session.home))
        _, wx, wy, _, _ = session.open_panel_from_menu()
        time.sleep(1.5)
        session.click(wx + px(60), wy + px(76) + 2 * (px(28) + 1) + px(14))   # the library's tab
        time.sleep(1)
        session.click(wx + px(387), wy + px(282))                              # 下载图库
        installed = os.path.join(tessellary, LIBRARY)
        deadline = time.monotonic() + 60
        while not os.path.isdir(installed) and time.monotonic() < deadline:
            time.sleep(0.2)
        if not os.path.isdir(installed):
            raise Failure("the panel did not download " + LIBRARY)
        print("Downloaded the library %s into %s" % (LIBRARY, installed))
        time.sleep(2)

        start = len(session.log())
        session.click(wx + px(207), wy + px(112), repeat=2)                   # the first block
        prompt = session.wait_log("指定「([^」]*)」的插入点", start)
        print("Double-clicked %s; LibreCAD asks for the insertion point" % prompt.group(1))
        session.click(250, 520)                                               # a point in the drawing
        placed = session.wait_log("已插入「[^」]*」于 [^\n]*", start)
        print("LibreCAD: " + placed.group(0))
        time.sleep(0.5)
        picture = os.path.join(build, "librecad-demo.png")
        # LibreCAD's window and the panel beside it, without the empty rest of the screen.
        session.screenshot(picture, crop="%dx1000+0+0" % min(1920, wx + px(754) + 8))

        dxf = os.path.join(session.home, "demo.dxf")
        session.save_as_dxf(dxf)
        inserts, blocks = inserts_and_blocks(dxf)
        for name, x, y, sx, sy, rotation in inserts:
            print("INSERT of %s at (%g, %g), scale %g × %g, rotation %g; the block holds %s"
                  % (name, x, y, sx, sy, rotation, ", ".join(blocks.get(name, []))))
        print("Saved %s; picture %s" % (dxf, picture))
        session.quit()
        return 0 if inserts else 1
    except Failure as failure:
        print("demo: %s" % failure, file=sys.stderr)
        return 1
    finally:
        session.stop()


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:5]))
