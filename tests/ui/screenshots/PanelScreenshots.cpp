// Writes a picture of every main state of the panel, its chooser, a prompt and the favourites'
// dialogs, at scale 1 and 1.28, for people to look at. scripts/screenshots.sh runs it under Xvfb.
//
//   blockdock-screenshots OUTPUT_DIR

#include "../PanelWindowFixture.h"

#include "DataRoot.h"
#include "IniFile.h"
#include "PanelIds.h"
#include "PopTipDlg.h"
#include "QtTranslations.h"
#include "Settings.h"
#include "ShowList.h"
#include "chooser/SelClassDlg.h"
#include "controls/SkinButton.h"
#include "favourites/FolderChoiceDlg.h"
#include "favourites/FolderNameDlg.h"
#include "favourites/ShareDialog.h"
#include "favourites/SkinFavouritesDialogs.h"
#include "search/SearchListCtrl.h"
#include "thumbnails/DwgPreview.h"

#include <QFile>
#include <QFileDialog>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

namespace blockdock {
namespace {

// Real drawings with previews, named as blocks of a furniture library.
const char* const kDrawings[] = {"ATMOS-DC22S.dwg", "autocad_2000.dwg", "autocad_2007.dwg", "color_sample_AC1018.dwg",
    "example_r13.dwg", "sample_2018.dwg", "sample_AC1014.dwg", "testDWG2007.dwg", "autocad_2013.dwg", "Line.dwg"};
// Each entry is "number..title". MakeLibraries makes one folder per entry and names its drawings
// after the part behind the first "..", so "01..椅子" yields files "椅子 01.dwg" to "椅子 14.dwg".
const char* const kCategories[] = {"01..椅子", "02..餐桌", "03..沙发", "04..床", "05..柜子", "06..灯具", "07..地毯",
    "08..书架", "09..装饰", "10..绿植", "11..屏风"};

// One catalogue serves twice: ShootPanel hands it to the fake catalogue service as its reply, and
// ShootDialogs parses it for the chooser. It holds two type groups, with five items and two items.
const char* const kCatalogue = R"(<?xml version="1.0" encoding="UTF-8"?>
<root>
  <type id="家装">
    <item><name>家具</name><url>http://127.0.0.1:1/家具.zip</url><ver>1</ver><size>1</size><describe>椅子、餐桌、沙发、床</describe></item>
    <item><name>卫浴洁具</name><url>http://127.0.0.1:1/卫浴洁具.zip</url><ver>4</ver><size>1</size><describe>马桶、洗手盆、浴缸</describe></item>
    <item><name>厨房</name><url>http://127.0.0.1:1/厨房.zip</url><ver>1</ver><size>1</size><describe>橱柜、灶台、冰箱</describe></item>
    <item><name>Office Furniture</name><url>http://127.0.0.1:1/o.zip</url><ver>1</ver><size>1</size><describe>Desks and chairs</describe></item>
    <item><name>儿童房</name><url>http://127.0.0.1:1/c.zip</url><ver>1</ver><size>1</size><describe>儿童床、玩具柜</describe></item>
  </type>
  <type id="建筑">
    <item><name>门窗</name><url>http://127.0.0.1:1/门窗.zip</url><ver>2</ver><size>1</size><describe>平开门、推拉窗</describe></item>
    <item><name>楼梯</name><url>http://127.0.0.1:1/s.zip</url><ver>1</ver><size>1</size><describe>直跑、转角楼梯</describe></item>
  </type>
</root>
)";

// Builds the library tree that ShootPanel opens: 14 copies in each of the 11 category folders
// under 家具, eight English coffee tables, one 卫浴洁具 drawing, version entries and a show list. The
// counter n runs across all copies, so consecutive files take consecutive entries of kDrawings;
// with ten drawings, file k uses kDrawings[k % 10].
void MakeLibraries(const QString& root)
{
    // The path is joined at compile time from BLOCKDOCK_SOURCE_DIR, so the program only finds its
    // drawings relative to the source tree it was built from.
    const QString drawings = QStringLiteral(BLOCKDOCK_SOURCE_DIR "/../shared/testdata/dwg/files/");
    int n = 0;
    for (const char* category : kCategories) {
        const QString folder = root + QStringLiteral("/家具/") + QString::fromUtf8(category);
        QDir().mkpath(folder);
        // section with index 1 keeps everything after the first "..", e.g. "10..绿植" gives "绿植".
        const QString title = QString::fromUtf8(category).section(QStringLiteral(".."), 1);
        // Numbers are padded to two digits, so file i = 0 becomes "… 01.dwg" and the names sort in
        // order.
        for (int i = 0; i < 14; ++i)
            QFile::copy(drawings + QLatin1String(kDrawings[(n++) % std::size(kDrawings)]),
                folder + QStringLiteral("/%1 %2.dwg").arg(title).arg(i + 1, 2, 10, QLatin1Char('0')));
    }
    // English names, of which several differ only at the end.
    const QString tables = root + QStringLiteral("/Office Furniture/01..Coffee tables");
    QDir().mkpath(tables);
    // This second category folder is left empty.
    QDir().mkpath(root + QStringLiteral("/Office Furniture/02..Executive office chairs"));
    const QStringList english{QStringLiteral("Coffee table 1200"), QStringLiteral("Coffee table 1400"),
        QStringLiteral("Coffee table 1600"), QStringLiteral("Coffee table 1800"), QStringLiteral("Coffee table 2000"),
        QStringLiteral("Coffee table 2200"), QStringLiteral("Coffee table with tempered glass top and oak legs 1200"),
        QStringLiteral("Coffee table with tempered glass top and oak legs 1400")};
    // The English names continue the same counter, which stands at 154 here, so the first coffee
    // table gets kDrawings[4].
    for (const QString& name : english)
        QFile::copy(drawings + QLatin1String(kDrawings[(n++) % std::size(kDrawings)]), tables + u'/' + name + QStringLiteral(".dwg"));
    QDir().mkpath(root + QStringLiteral("/卫浴洁具/01..马桶"));
    QFile::copy(drawings + QLatin1String(kDrawings[0]), root + QStringLiteral("/卫浴洁具/01..马桶/马桶 01.dwg"));
    // Only 家具, 卫浴洁具 and Office Furniture get a version entry; 门窗 gets none.
    WriteIniValue(root + QStringLiteral("/version.ini"), QStringLiteral("version"), QStringLiteral("家具"), QStringLiteral("1"));
    WriteIniValue(root + QStringLiteral("/version.ini"), QStringLiteral("version"), QStringLiteral("卫浴洁具"), QStringLiteral("1"));
    WriteIniValue(root + QStringLiteral("/version.ini"), QStringLiteral("version"), QStringLiteral("Office Furniture"), QStringLiteral("1"));
    // 门窗 is listed here although no folder is created for it, which the not-downloaded shots rely
    // on.
    WriteShowList(root, {{QStringLiteral("家具"), {}}, {QStringLiteral("卫浴洁具"), {}}, {QStringLiteral("门窗"), {}},
        {QStringLiteral("Office Furniture"), {}}});
}

class Shooter {
public:
    // The suffix tells the two screen passes apart, e.g. "prompt-1.28.png" next to
    // "prompt-1.00.png".
    Shooter(QString folder, QString suffix) : folder_(std::move(folder)), suffix_(std::move(suffix)) {}

    void save(QWidget& widget, const char* name)
    {
        // Showing, repainting and processing events before the grab lets layout and queued updates
        // land, so the picture matches what a user would see.
        widget.show();
        widget.repaint();
        QApplication::processEvents();
        const QString file = QStringLiteral("%1/%2%3.png").arg(folder_, QLatin1String(name), suffix_);
        // A failed write is only reported; the remaining shots are still taken.
        if (!widget.grab().save(file))
            std::fprintf(stderr, "could not write %s\n", qPrintable(file));
    }

private:
    QString folder_;
    QString suffix_;
};

// Drives one fixture panel through its states, taking a picture after each. Time passes through
// the fixture's fake timers, so settling costs no real time. Every state forced for a shot is
// reset afterwards, so later shots don't inherit it.
void ShootPanel(const QSize& screen, Shooter& shoot)
{
    test::PanelWindow panel(screen);
    const QString root = GetLibraryRoot();
    // Clearing the root first matters on the second pass: QFile::copy does not overwrite existing
    // files.
    QDir(root).removeRecursively();
    MakeLibraries(root);
    panel.catalogue.reply = QString::fromUtf8(kCatalogue);
    PanelController& controller = *panel.controller;
    PanelState& state = controller.state();
    CBlockdockDlg& window = *panel.window;
    controller.initialise();
    panel.timers.advance(2000);
    const auto settle = [&] { panel.timers.advance(2000); };
    // Opening goes through pendingOpenPath and openPendingPath with a leading slash, e.g. "/家具",
    // then settles so the grid is filled before the shot.
    const auto open = [&](const QString& name) {
        state.pendingOpenPath = u'/' + name;
        controller.openPendingPath();
        settle();
    };

    shoot.save(window, "recently-used-empty");

    open(QStringLiteral("家具"));
    window.selectGridItem(3);
    // The panel action carries the same index as the grid item just selected.
    controller.handleMessage({UM_PANEL_ACTION, 1, 3});
    shoot.save(window, "library-grid");

    // These update shots are set up by writing state fields and toggling controls directly;
    // everything is put back right after.
    state.downloadState = 1;
    state.downloadRequested = false;
    state.pendingLibraries = QStringList{QStringLiteral("家具")};
    window.showControl(kPackageProgressBar, true);
    window.setProgress(40);
    shoot.save(window, "library-updating");
    state.downloadState = 2;
    window.showControl(kPackageProgressBar, false);
    shoot.save(window, "library-update-finished");
    state.downloadState = 0;
    state.pendingLibraries.clear();

    open(QStringLiteral("Office Furniture"));
    window.selectGridItem(6);
    controller.handleMessage({UM_PANEL_ACTION, 1, 6});
    shoot.save(window, "library-english");

    open(QStringLiteral("卫浴洁具"));
    state.updateAvailable = true;
    window.showControl(kUpdateNowButton, true);
    shoot.save(window, "library-update-available");
    state.updateAvailable = false;
    window.showControl(kUpdateNowButton, false);

    // 门窗 has no folder on disk.
    open(QStringLiteral("门窗"));
    shoot.save(window, "library-not-downloaded");
    state.downloadState = 3;
    state.downloadRequested = true;
    shoot.save(window, "library-download-failed");
    state.downloadState = 0;

    // The favourites tab of a signed-in user whose favourites hold no folder, toolbar and all, then
    // each state the favourites subsystem reports to the panel.
    state.userId = 7;
    // The load result is set before the tab switch so that the switch picks it up.
    panel.favourites.loadResult = 1;
    controller.selectTab(kFavouritesTab, true);
    settle();
    shoot.save(window, "favourites-empty");
    // Disabling the button is all this shot changes; it is enabled again for the rest.
    window.enableControl(kNewFolderButton, false);
    shoot.save(window, "favourites-folder-limit");
    window.enableControl(kNewFolderButton, true);
    // Each sync value is sent as a favourites event with first argument 5 and settled before its
    // shot.
    const struct {
        int sync;
        const char* name;
    } favourites[] = {{0, "favourites-differ"}, {1, "favourites-loading"}, {3, "favourites-failed"}};
    for (const auto& f : favourites) {
        controller.handleMessage({UM_FAVOURITES_EVENT, 5, f.sync});
        settle();
        shoot.save(window, f.name);
    }
    // A last event with -1 is sent and settled before the panel leaves the favourites tab for
    // search mode.
    controller.handleMessage({UM_FAVOURITES_EVENT, 5, -1});
    settle();

    controller.setMode(PanelMode::Search);
    shoot.save(window, "search-idle");
    window.setSearchText(QStringLiteral("椅子"));
    state.searchIdle = false;
    const struct {
        int searchState;
        const char* name;
    } searches[] = {{1, "search-loading"}, {2, "search-network-error"}, {3, "search-nothing-found"}};
    for (const auto& s : searches) {
        state.searchState = s.searchState;
        // Only the first entry, search state 1, leaves the search unfinished.
        panel.search.finished = s.searchState != 1;
        shoot.save(window, s.name);
    }

    // Results in every row state, then the local results shown when the server cannot be reached.
    const auto row = [](const char* name, const char* sub, int rowState, bool autoDownload = false, int progress = 0) {
        SearchRow r;
        r.name = QString::fromUtf8(name);
        r.className = QStringLiteral("家具");
        r.subClassName = QString::fromUtf8(sub);
        r.state = rowState;
        r.autoDownload = autoDownload;
        r.progress = progress;
        return r;
    };
    state.lastSearchText = QStringLiteral("椅");
    // The rows are moved into the fake search before the list's row count is set from them, so the
    // count always matches what the list can draw.
    const auto showRows = [&](std::vector<SearchRow> rows, const char* name) {
        state.searchState = 0;
        panel.search.finished = true;
        panel.search.rows = std::move(rows);
        window.searchList()->setRowCount(static_cast<int>(panel.search.rows.size()));
        window.showControl(kSearchResultList, true);
        shoot.save(window, name);
    };
    // Eight rows cover row states 0 to 5, with two autoDownload rows and one very long English
    // name.
    showRows({row("椅子组合.dwg", "01..椅子", 0),
              row("Executive office chair with adjustable armrests, lumbar support and headrest 1200.dwg", "04..Office chairs", 0),
              row("办公椅.dwg", "01..椅子", 1), row("餐椅A.dwg", "02..餐椅", 2, false, 40),
              row("餐椅B.dwg", "02..餐椅", 3), row("摇椅.dwg", "03..休闲椅", 4), row("吧椅.dwg", "03..休闲椅", 5, true),
              row("折叠椅.dwg", "03..休闲椅", 2, true)},
             "search-results");
    // The fallback rows have no ".dwg" ending and no numbered prefix on their subclass.
    showRows({row("椅子组合", "椅子", 0), row("办公椅", "椅子", 0), row("餐椅", "餐椅", 1)}, "search-offline-fallback");
    window.showControl(kSearchResultList, false);
    window.hide();
}

// Processes events until done, for at most about five seconds.
void WaitFor(const std::function<bool()>& done)
{
    // 500 rounds of 10 ms; on timeout it returns silently and the caller shoots whatever is shown.
    for (int i = 0; i < 500 && !done(); ++i)
        QTest::qWait(10);
}

void Press(QWidget& dialog, int id)
{
    // Every CSkinButton with a matching id is clicked, not only the first.
    for (CSkinButton* button : dialog.findChildren<CSkinButton*>())
        if (button->id() == id)
            QTest::mouseClick(button, Qt::LeftButton);
}

// Each dialog lives in its own scope, so it is destroyed before the next one is built.
void ShootFavouritesDialogs(Shooter& shoot)
{
    const QString drawing = QStringLiteral(BLOCKDOCK_SOURCE_DIR "/../shared/testdata/dwg/files/sample_2018.dwg");
    const QStringList folders{QStringLiteral("收藏夹1"), QStringLiteral("厨房"), QStringLiteral("卫浴")};
    const auto keep = [](const QString&) { return true; };
    {
        CCollectiondlg collect(nullptr, QStringLiteral("椅子 01.dwg"), ReadDwgPreview(drawing), false, folders, keep);
        shoot.save(collect, "favourites-collect");
    }
    {
        // The move dialog gets every folder but the first.
        CMoveCollectBlkDlg move(nullptr, QStringLiteral("椅子 01.dwg"), ReadDwgPreview(drawing), folders.mid(1), keep);
        shoot.save(move, "favourites-move");
    }
    const auto stay = [](const QString&) { return NameAnswer{}; };
    {
        CNewFolderDlg newFolder(nullptr, QStringLiteral("收藏夹2"), stay);
        shoot.save(newFolder, "favourites-new-folder");
    }
    {
        CModifyFolderDlg renameFolder(nullptr, false, QStringLiteral("厨房"), stay);
        shoot.save(renameFolder, "favourites-rename-folder");
    }
    {
        // A name the server refused, with its error line.
        CModifyFolderDlg renameBlock(nullptr, true, QStringLiteral("椅子 01"), [](const QString&) {
            // Answering StayOpen with 1 keeps the dialog open after accept, so the shot shows its
            // error line.
            return NameAnswer{NameAnswer::StayOpen, 1};
        });
        renameBlock.show();
        Press(renameBlock, CFolderNameDlg::AcceptId);
        shoot.save(renameBlock, "favourites-rename-block");
    }

    {
        // The file chooser of "添加图块", in the Documents folder of a first run.
        test::TempDir config;
        // Settings in a fresh temporary directory give the dialogs the state of a first run.
        Settings settings(config.file(QStringLiteral("blockdock.ini")));
        QWidget owner;
        SkinFavouritesDialogs dialogs(&owner, settings);
        // chooseDrawings blocks in a modal loop, so the shot is queued first. The zero timer fires
        // inside that loop, grabs the active QFileDialog and rejects it, which lets chooseDrawings
        // return.
        QTimer::singleShot(0, [&shoot] {
            if (auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
                shoot.save(*chooser, "favourites-add-blocks");
                chooser->reject();
            }
        });
        (void)dialogs.chooseDrawings();
    }

    const QStringList kinds{QStringLiteral("家具"), QStringLiteral("卫浴洁具"), QStringLiteral("门窗")};
    {
        ShareDialog choosing(nullptr, kinds, [] { return true; });
        shoot.save(choosing, "favourites-share-choosing");
    }
    {
        // The request is held until the picture is taken; the worker outlives the dialog.
        const auto release = std::make_shared<std::atomic<bool>>(false);
        // The flag sits in a shared_ptr captured by value, so the worker can still read it after
        // the dialog and this scope are gone.
        ShareDialog running(nullptr, kinds, [release] {
            while (!*release)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            return true;
        });
        running.show();
        Press(running, ShareDialog::ShareId);
        // The shot waits until the dialog reports at least 8 progress steps.
        WaitFor([&] { return running.progressCount() >= 8; });
        shoot.save(running, "favourites-share-running");
        *release = true;
    }
    for (const bool ok : {true, false}) {
        // One pass with a request that succeeds and one with a request that fails; each waits
        // until shareResult leaves -1.
        ShareDialog dialog(nullptr, kinds, [ok] { return ok; }, {500, 0});
        dialog.show();
        Press(dialog, ShareDialog::ShareId);
        WaitFor([&] { return dialog.shareResult() != -1; });
        shoot.save(dialog, ok ? "favourites-share-done" : "favourites-share-failed");
    }
}

// UseScreen applies the pass's screen size before any dialog is built. The chooser is shot once
// with the parsed catalogue and once with an empty one.
void ShootDialogs(const QSize& screen, Shooter& shoot)
{
    test::UseScreen(screen.width(), screen.height());
    LibraryCatalogue catalogue;
    ParseCatalogue(catalogue, QString::fromUtf8(kCatalogue), GetLibraryRoot());
    test::FakeCatalogue service;
    {
        CSelClassDlg chooser(nullptr, catalogue, service, GetLibraryRoot());
        shoot.save(chooser, "chooser");
    }
    {
        LibraryCatalogue empty;
        CSelClassDlg chooser(nullptr, empty, service, GetLibraryRoot());
        shoot.save(chooser, "chooser-failed");
    }
    ShootFavouritesDialogs(shoot);
    CPopTipDlg prompt(nullptr);
    prompt.SetupPrompt(QStringLiteral("提示"), true, QStringLiteral("最多可添加101个分类"), QString(), QStringLiteral("去管理"),
        QStringLiteral("取消"));
    shoot.save(prompt, "prompt");
}

} // namespace
} // namespace blockdock

int main(int argc, char** argv)
{
    // Any argument count other than one output folder exits with status 2.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_DIR\n", argv[0]);
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(folder);
    bool translated = false;
    // Two passes, 1600×1200 and 1920×1080, each writing the full set with its own suffix.
    for (const auto& [screen, suffix] : {std::pair{QSize(1600, 1200), "-1.00"}, std::pair{QSize(1920, 1080), "-1.28"}}) {
        blockdock::Shooter shoot(folder, QLatin1String(suffix));
        blockdock::ShootPanel(screen, shoot);
        // The application exists once the panel's pictures are taken.
        if (!translated)
            translated = blockdock::InstallQtChineseTranslations(*qApp);
        blockdock::ShootDialogs(screen, shoot);
    }
    // Failed writes are reported by Shooter but do not change the exit status, which stays 0.
    std::printf("Screenshots in %s\n", argv[1]);
    return 0;
}
