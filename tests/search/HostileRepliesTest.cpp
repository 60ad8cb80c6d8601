// Replies no server should send: nothing reaches the disk outside the search cache, rows whose
// names cannot make a path are shown but never fetched, and the panel carries on.

#include "SearchFixture.h"

#include "RawListener.h"

#include <QDirIterator>
#include <QFileInfo>

namespace blockdock::test {
namespace {

using namespace Qt::StringLiterals;

std::string Item(const std::string& attributes)
{
    return "<item " + attributes + "/>";
}

std::string Reply(const std::string& inner)
{
    // Wraps the items in the root element the replies use, with nom set to 1.
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><root nom=\"1\">" + inner + "</root>";
}

// Every file and folder below folder, as paths relative to it.
QStringList Tree(const QString& folder)
{
    QStringList entries;
    // Hidden entries are included so that a dot-folder made by a bad reply is caught. mid drops
    // the folder prefix, so each entry starts with a slash.
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        entries << it.next().mid(folder.size());
    entries.sort();
    return entries;
}

class HostileRepliesTest : public SearchFixture {
protected:
    // Searches with the one reply the listener gives, then asks for every row's file.
    void searchWithReply(const std::string& body)
    {
        // The listener gives this single reply. Pointing the settings at it makes the next search
        // read that reply.
        RawListener server({RawListener::Reply(200, body)});
        useServer(server.url({}));
        search(u"x"_s);
        // At most 20 rows get actions 11 and 15, so the ten-thousand-row case does not act on
        // every row. Waiting for the workers and draining the pump lets any fetch finish before
        // the disk is checked.
        for (int row = 0; row < std::min(online.rowCount(), 20); ++row) {
            action(11, row);
            action(15, 0);
        }
        online.waitForWorkers();
        pump.drain();
    }
};

TEST_F(HostileRepliesTest, BadNamesNeverReachTheDisk)
{
    WriteTestFile(root() + u"/Kitchen/Chairs/Chair1.dwg"_s, DrawingBytes());
    start({u"Kitchen"_s});
    // The snapshot covers the library root's parent, so a write that escapes the root shows up as
    // well.
    const QString outside = QFileInfo(root()).path();
    const QStringList before = Tree(outside);

    // Every bad row carries a download address and a size, so only the checks on its names can
    // keep it from being fetched.
    const std::string url = "download_url=\"http://127.0.0.1:1/f.dwg\" size=\"2000\"";
    struct Case {
        const char* name;
        std::string item;
    };
    const std::vector<Case> cases{
        {"slash in the file name", Item("filename=\"../../evil.dwg\" classify=\"Kitchen\" subclass=\"Chairs\" " + url)},
        {"dot-dot class", Item("filename=\"a.dwg\" classify=\"..\" subclass=\"..\" " + url)},
        {"slash in the sub-class", Item("filename=\"a.dwg\" classify=\"Kitchen\" subclass=\"a/b\" " + url)},
        {"NUL in the class", Item("filename=\"a.dwg\" classify=\"&#0;\" subclass=\"Chairs\" " + url)},
        {"the versions file as class", Item("filename=\"a.dwg\" classify=\"ver.ini\" subclass=\"x\" " + url)},
        {"a dot-folder as class", Item("filename=\"a.dwg\" classify=\".staging\" subclass=\"x\" " + url)},
        {"missing attributes", Item("")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        searchWithReply(Reply(c.item));
        // Each reply yields exactly one row. It has no local path and state 5, the state the other
        // tests show for a row whose file is not on disk.
        ASSERT_EQ(online.rowCount(), 1);
        EXPECT_TRUE(online.row(0).localPath.isEmpty());
        EXPECT_EQ(online.row(0).state, 5);
    }

    // The reader ends a name at a NUL, so none reaches a path.
    searchWithReply(Reply(Item("filename=\"a&#0;b.dwg\" classify=\"Kitchen\" subclass=\"Chairs\"")));
    ASSERT_EQ(online.rowCount(), 1);
    EXPECT_FALSE(online.row(0).name.contains(QChar(0)));
    EXPECT_FALSE(online.row(0).localPath.contains(QChar(0)));

    // A version key of ".." would delete the library root's parent.
    searchWithReply(Reply("<ver t=\"99\">..</ver><ver t=\"99\">.</ver><ver t=\"99\">ver.ini</ver>"));
    // The library's own block must survive version entries named "..", "." or the versions file.
    EXPECT_TRUE(QFileInfo::exists(root() + u"/Kitchen/Chairs/Chair1.dwg"_s));

    QStringList after = Tree(outside);
    // Only entries under the root's search folder may differ; everything else must match the first
    // snapshot.
    after.removeIf([&](const QString& entry) { return entry.startsWith(u'/' + QFileInfo(root()).fileName() + u"/search"_s); });
    EXPECT_EQ(after, before);
}

TEST_F(HostileRepliesTest, UnreadableRepliesFallBackToTheLocalSearch)
{
    start({});
    // Plain text, HTML, an empty body and a cut-off document each count as unreadable.
    for (const std::string& body : {std::string("not xml at all"), std::string("<html><body>busy</body></html>"), std::string(),
                                    std::string("<root><item filename=\"a.dwg\"")}) {
        SCOPED_TRACE(body);
        searchWithReply(body);
        // An unreadable reply leaves searchState 3 with no rows, the same outcome as a search that
        // finds nothing.
        EXPECT_EQ(state().searchState, 3);
        EXPECT_EQ(online.rowCount(), 0);
    }
}

TEST_F(HostileRepliesTest, OddValuesAndTenThousandRows)
{
    start({});
    const QString longName = QString(300, u'长') + u".dwg"_s;
    // The size "lots" is not a number and reads as 0, and the 300-character name is kept whole.
    searchWithReply(Reply(Item("filename=\"" + longName.toStdString() + "\" classify=\"K\" subclass=\"C\" size=\"lots\"")));
    ASSERT_EQ(online.rowCount(), 1);
    EXPECT_EQ(online.row(0).size, 0);
    EXPECT_EQ(online.row(0).name, longName);

    std::string rows;
    for (int i = 0; i < 10000; ++i)
        rows += Item("filename=\"B" + std::to_string(i) + ".dwg\" classify=\"K\" subclass=\"C\" size=\"2000\"");
    searchWithReply(Reply(rows));
    // All 10000 rows reach both the search and the list's row count.
    EXPECT_EQ(online.rowCount(), 10000);
    EXPECT_EQ(list.rows, 10000);
    EXPECT_EQ(online.row(9999).name, u"B9999.dwg"_s);
}

} // namespace
} // namespace blockdock::test
