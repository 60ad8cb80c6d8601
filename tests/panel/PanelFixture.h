#pragma once
// A panel controller on the deterministic pump and the virtual clock, with recording fakes
// around it, and helpers that lay out libraries on disk under the test's own home.

#include "PanelFakes.h"

#include "DataRoot.h"
#include "DisplayScale.h"
#include "ManualMessagePump.h"
#include "PanelController.h"
#include "Settings.h"
#include "ShowList.h"

#include "../support/TestHome.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace blockdock::test {

// The design scale every panel test runs at, so that no design value passes unscaled.
inline constexpr float kTestScale = 1.28f;

using Categories = std::vector<std::pair<QString, QStringList>>;

class PanelFixture : public testing::Test, public PanelSurroundings {
protected:
    // The data root is decided once per process, so every test of the binary shares one home;
    // each test starts with an empty library root.
    static void SetUpTestSuite()
    {
        if (!UseTestHome())
            return;
        AppSettings().setText(QStringLiteral("Rate"), QStringLiteral("1.28"));
        LoadDisplayScale(1920, 1080);
    }

    PanelFixture()
    {
        QDir(GetLibraryRoot()).removeRecursively();
        QDir().mkpath(GetLibraryRoot());
        QFile::remove(AppSettings().path());
        pump.setHandler([this](const Message& message) { return controller.handleMessage(message); });
        timers.setHandler([this](int id) { controller.handleTimer(id); });
        favourites.waitingFlag = &controller.state().waitingForHostSignIn;
        controller.state().hostWindow = host.window;
    }

    static QString root() { return GetLibraryRoot(); }

    // Category folders with ".dwg" blocks of 2,000 bytes each.
    static void makeLibrary(const QString& name, const Categories& categories)
    {
        for (const auto& [category, blocks] : categories) {
            const QString folder = root() + u'/' + name + u'/' + category;
            QDir().mkpath(folder);
            for (const QString& block : blocks)
                writeFile(folder + u'/' + block + QStringLiteral(".dwg"), 2000);
        }
    }

    static void writeFile(const QString& path, int bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
        file.write(QByteArray(bytes, 'x'));
    }

    static void showLibraries(const QStringList& names)
    {
        std::vector<ShownLibrary> list;
        for (const QString& name : names)
            list.push_back({name, {}});
        ASSERT_TRUE(WriteShowList(root(), list));
    }

    static QString blockPath(const QString& library, const QString& category, const QString& block)
    {
        return root() + u'/' + library + u'/' + category + u'/' + block + QStringLiteral(".dwg");
    }

    // Start-up, then long enough for the tabs to be built and the first tab shown.
    void start()
    {
        controller.initialise();
        settle();
    }

    // Lets every posted message and short timer run.
    void settle() { timers.advance(2000); }

    void hostCommand(std::uint64_t code, std::int64_t lParam) { controller.handleMessage({UM_HOST_COMMAND, code, lParam}); }
    void action(int code, std::int64_t lParam = 0) { controller.handleMessage({UM_PANEL_ACTION, static_cast<std::uint64_t>(code), lParam}); }

    // Opens library tab `name` and waits until it shows.
    void openLibrary(const QString& name)
    {
        PanelState& s = controller.state();
        s.pendingOpenPath = u'/' + name;
        controller.openPendingPath();
        settle();
    }

    PanelState& state() { return controller.state(); }

    // Signs user 25 in and makes the favourites load hang the user's folder with one favourites
    // folder of these block files (which need not exist) under the root, as the favourites
    // code does. Returns the folder's path.
    QString hangFavourites(const QString& folderName, const QStringList& blocks)
    {
        state().userId = 25;
        const QString user = root() + QStringLiteral("/25_收藏");
        const QString folder = user + u'/' + folderName;
        QDir().mkpath(folder);
        favourites.loadResult = 1;
        favourites.onLoad = [this, user, folder, folderName, blocks] {
            LibraryNode& r = *state().root;
            if (FindNodeByPath(r, user))
                return;
            auto node = MakeNode(kRootTitle, QStringLiteral("我的收藏"), user, kDirKind);
            auto sub = MakeNode(QStringLiteral("我的收藏"), folderName, folder, kDirKind);
            for (const QString& block : blocks)
                AddChildNode(*sub, MakeNode(folderName, block, folder + u'/' + block + QStringLiteral(".dwg"), kFileKind), false);
            AddChildNode(*node, std::move(sub), false);
            AddChildNode(r, std::move(node), false);
        };
        return folder;
    }

    FakeView view;
    PanelController controller{PanelPlatform{view, pump, timers, prompts, host, AppSettings(), clock}, services()};
};

} // namespace blockdock::test
