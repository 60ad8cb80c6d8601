#!/usr/bin/python3
"""The plugin in real LibreCAD, end to end: one LibreCAD start under Xvfb in a scratch home, the
plugin and the panel from the build tree.

The panel is opened from LibreCAD's Plugins menu; a real drawing is double-clicked in the panel,
its insertion point typed into LibreCAD's command line, and the same again at another point,
with the panel killed while LibreCAD waits for that point. The menu starts a new panel; an
unreadable block is double-clicked; the favourites tab makes the panel ask for a sign-in, which
the plugin answers from the [host] section of the panel's settings. The drawing is saved as DXF
and read back with ezdxf: one block definition holding the drawing's line and circle, two
INSERTs of it at the typed points. Leaving LibreCAD ends the panel.

    test_librecad.py BUILD_DIR TESTDATA_DIR
"""

import os
import shutil
import signal
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from librecad_session import Failure, Session, copy_block, inserts_and_blocks, px  # noqa: E402

SKIP = 77
LIBRARY = "实物图纸"
# A drawing of ACadSharp's samples (MIT): one line and one circle, as its preview shows.
DRAWING = "color_sample_AC1018.dwg"
ENTITIES = ["CIRCLE", "LINE"]


def check(condition, message):
    if not condition:
        raise Failure(message)


def make_library(home, testdata):
    category = os.path.join(home, "Documents/Tessellary", LIBRARY, "示例")
    copy_block(os.path.join(testdata, "dwg/files", DRAWING), category)
    # Sorted after the drawing: a download cut short, as a user may have one.
    with open(os.path.join(category, "unreadable.dwg"), "wb") as f:
        f.write(b"AC1018" + b"\0" * 200)
    with open(os.path.join(home, "Documents/Tessellary/Show.xml"), "w") as f:
        f.write("<root><item>%s</item></root>" % LIBRARY)


def main(build, testdata):
    if not os.path.isfile(os.path.join(testdata, "dwg/files", DRAWING)):
        print("no real drawings in %s: skipped" % testdata)
        return SKIP
    session = Session(build)
    try:
        session.prepare_home(user=10001, token="tok-10001")
        make_library(session.home, testdata)
        session.start_display()
        session.start_librecad()

        def open_library():
            _, wx, wy, _, _ = session.open_panel_from_menu()
            time.sleep(1)
            session.click(wx + px(60), wy + px(76) + 2 * (px(28) + 1) + px(14))   # the library's tab
            time.sleep(1)
            return wx, wy

        wx, wy = open_library()
        first = (wx + px(207), wy + px(112))                                  # the grid's first block

        block = os.path.splitext(DRAWING)[0]
        points = [(120, 80), (-40.5, 30)]
        for x, y in points:
            start = len(session.log())
            session.click(*first, repeat=2)
            session.wait_log("指定「%s」的插入点" % block, start)
            if (x, y) == points[-1]:
                panels = session.panel_pids()
                check(len(panels) == 1, "LibreCAD runs %d panels" % len(panels))
                os.kill(panels[0], signal.SIGKILL)
                session.wait_log("Blockdock 图库意外退出", start)
            session.enter_point(x, y)
            session.wait_log("已插入「%s」" % block, start)

        check(session.panel_pids() == [], "the killed panel is still there")
        wx, wy = open_library()
        check(len(session.panel_pids()) == 1, "the menu did not start a new panel")
        start = len(session.log())
        session.click(wx + px(355), wy + px(112), repeat=2)                   # the second block
        session.wait_log("无法插入「unreadable」：LibreCAD 读不了这个图纸", start)
        time.sleep(0.5)
        session.check_alive()

        start = len(session.log())
        session.click(wx + px(60), wy + px(76) + px(28) + 1 + px(14))          # 我的收藏
        session.wait_log("已登录用户 10001", start)

        dxf = os.path.join(session.home, "drawing.dxf")
        session.save_as_dxf(dxf)
        inserts, blocks = inserts_and_blocks(dxf)
        check(blocks == {block: ENTITIES}, "block definitions: %r" % blocks)
        check(inserts == [(block, x, y, 1.0, 1.0, 0.0) for x, y in points], "inserts: %r" % inserts)

        alias = os.path.join(session.home, "run/blockdock/alias-panel")
        check(os.path.lexists(alias), "the panel is not registered")
        session.quit()
        deadline = time.monotonic() + 20
        while os.path.lexists(alias) and time.monotonic() < deadline:
            time.sleep(0.1)
        check(not os.path.lexists(alias), "the panel still runs after LibreCAD left")
        print("ok: %d inserts of one definition, the unreadable block refused, the panel ended with LibreCAD"
              % len(inserts))
        shutil.rmtree(session.home, ignore_errors=True)
        return 0
    except Failure as failure:
        picture = os.path.join(build, "librecad-test-failure.png")
        try:
            session.screenshot(picture)
            print("screen at the failure: " + picture)
        except Exception:
            pass
        print("FAIL: %s" % failure)
        return 1
    finally:
        session.stop()


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
