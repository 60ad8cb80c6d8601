#pragma once
// A panel controller with the real favourites service around it, on the deterministic pump and
// the virtual clock, its other subsystems faked, under the test's own home. The tests point the
// server root at a server of their own.

#include "../panel/PanelFakes.h"

#include "CloudFavourites.h"
#include "FakeDialogs.h"
#include "DataRoot.h"
#include "DisplayScale.h"
#include "InfoFiles.h"
#include "PanelIds.h"
#include "Settings.h"

#include "../support/TestHome.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <gtest/gtest.h>

#include <mutex>

namespace blockdock::test {

// The virtual clock of the panel, whose pauses are also the upload worker's waits: recorded,
// never slept.
class RecordingClock final : public PanelClock {
public:
    explicit RecordingClock(const VirtualTimerService& timers) : timers_(timers) {}
    std::int64_t nowMs() const override { return timers_.now(); }
    int localHour() const override { return 12; }
    int randomBelow100() override { return 0; }
    void pause(int ms) override
    {
        const std::lock_guard lock(mutex_);
        pauses_.push_back(ms);
    }
    int count(int ms) const
    {
        const std::lock_guard lock(mutex_);
        return static_cast<int>(std::count(pauses_.begin(), pauses_.end(), ms));
    }

private:
    const VirtualTimerService& timers_;
    mutable std::mutex mutex_;
    std::vector<int> pauses_;
};

class FavouritesFixture : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (UseTestHome())
            LoadDisplayScale(1920, 1080);
    }

    FavouritesFixture()
    {
        QDir(GetLibraryRoot()).removeRecursively();
        QDir().mkpath(GetLibraryRoot());
        QFile::remove(AppSettings().path());
        pump.setHandler([this](const Message& message) {
            if (message.id == UM_THUMBNAIL_READY)
                redrawnRows.push_back(static_cast<int>(message.lParam));
            return controller.handleMessage(message);
        });
        timers.setHandler([this](int id) { controller.handleTimer(id); });
        favourites.attach(controller.state(), controller.hostRequests(), controller);
        controller.state().hostWindow = host.window;
    }

    static QString root() { return GetLibraryRoot(); }
    static QString userFolder() { return root() + QStringLiteral("/10001_收藏"); }
    static void useServer(const QString& serverRoot) { AppSettings().setText(QStringLiteral("ServerRoot"), serverRoot); }

    // Start-up with no library, the user signed in as the host hands it over.
    void start()
    {
        controller.initialise();
        timers.advance(2000);
        state().userId = 10001;
        state().usertoken = QStringLiteral("sample-token-10001");
    }

    void settle() { timers.advance(2000); }
    void openFavourites()
    {
        controller.selectTab(1, true);
        settle();
    }

    PanelState& state() { return controller.state(); }

    // Every path below folder, relative to it, sorted.
    static QStringList listTree(const QString& folder)
    {
        QStringList paths;
        QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            paths << it.next().mid(folder.size() + 1);
        paths.sort();
        return paths;
    }

    static void writeFile(const QString& path, const QByteArray& bytes)
    {
        QDir().mkpath(path.left(path.lastIndexOf(u'/')));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
        file.write(bytes);
    }

    // The titles of the favourites node's folders, in tree order; empty without the node.
    QStringList favouritesFolders()
    {
        QStringList titles;
        if (const LibraryNode* node = FindNodeByPath(*state().root, userFolder())) {
            for (const auto& folder : node->folders)
                titles << folder->title;
        }
        return titles;
    }

    ManualMessagePump pump;
    VirtualTimerService timers{&pump};
    FakeHost host;
    FakePrompts prompts;
    FakeDialogs dialogs;
    RecordingClock clock{timers};
    FakeView view;
    FakeSearch search;
    FakePackages packages;
    FakeAds ads;
    FakeCatalogue catalogue;
    FakeChooser chooser;
    CloudFavourites favourites{pump, view, timers, prompts, dialogs, clock, GetLibraryRoot()};
    PanelController controller{PanelPlatform{view, pump, timers, prompts, host, AppSettings(), clock},
                               PanelServices{favourites, search, packages, ads, catalogue, chooser}};
    std::vector<int> redrawnRows;
};

} // namespace blockdock::test
