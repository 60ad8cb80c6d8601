#pragma once
// The panel window around a real controller, on the deterministic pump and the virtual clock,
// with recording fakes for the host, the prompts and the subsystems.

#include "../panel/PanelFakes.h"
#include "../support/TempDir.h"
#include "UiTestSupport.h"

#include "BlockdockDlg.h"
#include "ManualMessagePump.h"
#include "PanelController.h"
#include "Settings.h"

#include <QDir>
#include <QTest>

#include <memory>

namespace blockdock::test {

// One home for the whole binary: the data root is decided once per process.
inline void UseTestHome()
{
    static TempDir home;
    qputenv("HOME", home.path().toUtf8());
    QDir().mkpath(home.file(QStringLiteral("Documents")));
}

struct PanelWindow : PanelSurroundings {
    explicit PanelWindow(QSize screen)
    {
        UseScreen(screen.width(), screen.height());
        UseTestHome();
        window = std::make_unique<CBlockdockDlg>(pump);
        controller = std::make_unique<PanelController>(PanelPlatform{*window, pump, timers, prompts, host, AppSettings(), clock},
            services());
        window->setController(controller.get(), &search);
        pump.setHandler([this](const Message& message) { return controller->handleMessage(message); });
        timers.setHandler([this](int id) { controller->handleTimer(id); });
    }

    QRect place(int id) const { return window->control(id)->geometry(); }
    void key(QWidget* target, Qt::Key key, Qt::KeyboardModifiers modifiers = {}) { QTest::keyClick(target, key, modifiers); }

    std::unique_ptr<CBlockdockDlg> window;
    std::unique_ptr<PanelController> controller;
};

} // namespace blockdock::test
