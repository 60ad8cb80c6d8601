/*
 * Keeps the recently used list as the library root node's files. LoadRecentList reads Item entries
 * from the XML file and keeps only those naming an existing ".dwg" file. The two adders refuse
 * while the recent tab is current or the path is already listed. SaveRecentList writes at most
 * kMaxSavedRecent entries back, behind a UTF-8 mark. Loading and saving both locate the file from
 * root.path, so that path must be the library root. Entries match only by exact path text.
 */
#include "RecentList.h"

#include "AtomicFile.h"
#include "LibraryNode.h"
#include "PathNames.h"
#include "XmlText.h"

#include <QFileInfo>

#include <algorithm>

namespace blockdock {
namespace {

// Besides the four entities of the format, tabs and line ends become character references:
// written raw they would come back as spaces.
void AppendEscaped(QString& out, const QString& value)
{
    for (const QChar c : value) {
        switch (c.unicode()) {
        case u'&': out += u"&amp;"; break;
        case u'<': out += u"&lt;"; break;
        case u'>': out += u"&gt;"; break;
        case u'"': out += u"&quot;"; break;
        case u'\t': out += u"&#9;"; break;
        case u'\n': out += u"&#10;"; break;
        case u'\r': out += u"&#13;"; break;
        default: out += c;
        }
    }
}

bool IsDwgPath(const QString& path)
{
    // The last four characters, lowered, must equal ".dwg". A path shorter than four gives a
    // shorter right() and never matches.
    return path.right(4).toLower() == u".dwg";
}

bool IsKept(const QString& path)
{
    // Used both on load and by KeepExistingRecent, so both drop the same entries. Each call checks
    // the file system once per entry.
    return !path.isEmpty() && IsDwgPath(path) && QFileInfo::exists(path);
}

// Files before folders, depth-first.
bool TreeHoldsPath(const LibraryNode& node, const QString& path)
{
    if (node.path == path)
        return true;
    // Tests the node's own path, then its direct files, then each folder recursively. Only exact
    // text counts, so a difference in case or separator misses.
    return std::any_of(node.files.begin(), node.files.end(), [&path](const auto& f) { return f->path == path; })
           || std::any_of(node.folders.begin(), node.folders.end(), [&path](const auto& f) { return TreeHoldsPath(*f, path); });
}

bool Add(LibraryNode& root, int currentTab, const QString& title, const QString& path, const QString& description)
{
    // The tab check comes before the duplicate check, so nothing is added while the recent tab is
    // shown.
    if (currentTab == kRecentTab)
        return false;
    // Only root's direct files are searched. Additions therefore never duplicate a path, although
    // a load can bring duplicates in.
    if (std::any_of(root.files.begin(), root.files.end(), [&path](const auto& f) { return f->path == path; }))
        return false;
    return AddChildNode(root, MakeNode(kRootTitle, title, path, kFileKind, description), true);
}

} // namespace

QString RecentFilePath(const QString& libraryRoot)
{
    return libraryRoot + QStringLiteral("/RecentlyUse.xml");
}

void LoadRecentList(LibraryNode& root)
{
    // Cleared first, so a missing or broken file leaves an empty list rather than the previous
    // one.
    root.files.clear();
    pugi::xml_document doc;
    if (!LoadXmlFile(RecentFilePath(root.path), doc))
        return;
    for (const pugi::xml_node item : doc.child("root").children("Item")) {
        QString path = XmlString(item.attribute("path").value());
        if (!IsKept(path))
            continue;
        // The stored file keeps only path and description, so the title is rebuilt from the path
        // without its extension.
        QString title = FileTitleFromPath(path, false);
        AddChildNode(root, MakeNode(kRootTitle, std::move(title), std::move(path), kFileKind, XmlString(item.attribute("des").value())),
                     false);
    }
}

void KeepExistingRecent(LibraryNode& root)
{
    std::erase_if(root.files, [](const auto& entry) { return !IsKept(entry->path); });
}

bool AddRecent(LibraryNode& root, int currentTab, const LibraryNode& block)
{
    return Add(root, currentTab, block.title, block.path, block.description);
}

bool AddRecentSearchResult(LibraryNode& root, int currentTab, const QString& localPath, const QString& name)
{
    // Short-circuits in order: the tab test, then the walk over the whole tree from root, then
    // Add, which repeats the tab test.
    return currentTab != kRecentTab && TreeHoldsPath(root, localPath) && Add(root, currentTab, name, localPath, QString());
}

void SaveRecentList(const LibraryNode* root)
{
    if (!root)
        return;
    const QString file = RecentFilePath(root->path);
    // Lines end with a bare carriage return. The header and the root element are written even when
    // the list is empty.
    QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r<root>\r");
    // With 620 entries in memory, only the first 500 are written; the rest stay in memory only.
    const size_t count = std::min(root->files.size(), static_cast<size_t>(kMaxSavedRecent));
    for (size_t i = 0; i < count; ++i) {
        text += u"<Item path=\"";
        AppendEscaped(text, root->files[i]->path);
        text += u"\" des=\"";
        AppendEscaped(text, root->files[i]->description);
        text += u"\" />\r";
    }
    text += u"</root>\r";
    (void)WriteFileAtomically(file, QByteArray("\xEF\xBB\xBF") + text.toUtf8());
}

} // namespace blockdock
