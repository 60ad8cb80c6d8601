#pragma once
// A panel controller on the deterministic pump with the real online search, a recording result
// list, and a reference server serving libraries the test writes.

#include "../panel/PanelFakes.h"
#include "../support/TempDir.h"

#include "DataRoot.h"
#include "DisplayScale.h"
#include "OnlineSearch.h"
#include "PanelController.h"
#include "PanelIds.h"
#include "SearchListView.h"
#include "Settings.h"
#include "ShowList.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <chrono>
#include <set>

namespace blockdock::test {

// The list as the search sees it: which rows are visible, and what was redrawn.
class FakeList final : public SearchListView {
public:
    void setRowCount(int n) override { rows = n; }
    void redrawRow(int row) override { redrawn.insert(row); }
    void refreshPreview(int row) override { previews.insert(row); }
    bool isRowVisible(int row) const override { return row >= firstVisible && row <= lastVisible && row < rows; }

    int rows = 0;
    int firstVisible = 0;
    int lastVisible = 5;
    std::set<int> redrawn;
    std::set<int> previews;
};

// blockdock-server on a free loopback port over a data folder of libraries.
class ReferenceServer {
public:
    // Each library: name, version, and category -> files (name, bytes).
    struct Block {
        QString name;
        QByteArray bytes;
    };
    struct Category {
        QString name;
        std::vector<Block> blocks;
    };
    struct Library {
        QString name;
        int version = 1;
        std::vector<Category> categories;
    };

    explicit ReferenceServer(const std::vector<Library>& libraries, const QStringList& options = {});
    ~ReferenceServer();
    // "http://127.0.0.1:port"; empty when the server did not start.
    const QString& root() const { return root_; }

private:
    TempDir data_;
    QProcess server_;
    QString root_;
};

// Writes the file, making its folders.
void WriteTestFile(const QString& path, const QByteArray& bytes);

// A block file larger than 1,024 bytes.
QByteArray DrawingBytes();

class SearchFixture : public testing::Test, public PanelSurroundings {
protected:
    static void SetUpTestSuite();
    SearchFixture();
    ~SearchFixture() override;

    static QString root() { return GetLibraryRoot(); }
    // Starts the panel with these libraries on disk and shown.
    void start(const QStringList& shown);
    void useServer(const QString& serverRoot);
    // Runs an online search of text through the search button and waits for its outcome.
    void search(const QString& text);
    // Lets posted messages and timers run until done() or 30 s pass.
    void waitFor(const std::function<bool()>& done);
    void action(int code, std::int64_t lParam) { controller.handleMessage({UM_PANEL_ACTION, static_cast<std::uint64_t>(code), lParam}); }
    PanelState& state() { return controller.state(); }
    std::vector<int> rowStates() const;
    QStringList rowNames() const;

    FakeView view;
    FakeList list;
    OnlineSearch online{pump, view, GetLibraryRoot()};
    PanelController controller{PanelPlatform{view, pump, timers, prompts, host, AppSettings(), clock},
                               PanelServices{favourites, online, packages, ads, catalogue, chooser}};
};

} // namespace blockdock::test
