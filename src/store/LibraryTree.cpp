#include "LibraryTree.h"

#include "FileOps.h"
#include "FolderScan.h"
#include "PathNames.h"
#include "RecentList.h"
#include "SafeName.h"
#include "ShowList.h"
#include "TimerService.h"
#include "UsableCores.h"

#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>
#include <vector>

namespace blockdock {
namespace {

void AddBlocks(LibraryNode& category, QStringList blocks)
{
    category.files.reserve(static_cast<size_t>(blocks.size()));
    for (QString& block : blocks) {
        QString title = FileTitleFromPath(block, false);
        AddChildNode(category, MakeNode(category.title, std::move(title), std::move(block), kFileKind), false);
    }
}

void ScanLibrary(LibraryNode& library)
{
    QStringList categories = ListFolder(library.path, true);
    SortPaths(categories);
    const qsizetype looked = std::min<qsizetype>(categories.size(), kMaxCategories);
    for (qsizetype i = 0; i < looked; ++i) {
        QStringList blocks = ListFolder(categories[i], false);
        if (blocks.isEmpty())
            continue;
        SortPaths(blocks);
        QString title = FileTitleFromPath(categories[i], true);
        auto category = MakeNode(library.title, std::move(title), std::move(categories[i]), kDirKind);
        AddBlocks(*category, std::move(blocks));
        AddChildNode(library, std::move(category), false);
    }
}

// Each scan only reads the disk and fills its own detached library node, so the libraries are
// scanned side by side; they join the tree on the calling thread afterwards. The libraries of the
// tree before are dropped on the same threads: freeing a whole tree costs about as much as
// making one.
void ScanLibraries(const std::vector<std::unique_ptr<LibraryNode>>& libraries, std::vector<std::unique_ptr<LibraryNode>> dropped)
{
    const size_t tasks = dropped.size() + libraries.size();
    std::atomic<size_t> next{0};
    const auto scan = [&] {
        for (size_t i = next++; i < tasks; i = next++) {
            if (i < dropped.size())
                dropped[i].reset();
            else
                ScanLibrary(*libraries[i - dropped.size()]);
        }
    };
    const size_t workers = std::min<size_t>(UsableCores(), libraries.size());
    std::vector<std::thread> threads;
    for (size_t i = 1; i < workers; ++i) {
        try {
            threads.emplace_back(scan);
        } catch (const std::system_error&) {
            break;  // fewer helpers; this thread scans what is left
        }
    }
    scan();
    for (std::thread& thread : threads)
        thread.join();
}

void AddLibraries(LibraryNode& root, std::vector<std::unique_ptr<LibraryNode>> dropped)
{
    std::vector<std::unique_ptr<LibraryNode>> libraries;
    QSet<QString> names;
    for (const ShownLibrary& shown : ReadShowList(root.path)) {
        if (libraries.size() >= static_cast<size_t>(kMaxShownLibraries))
            break;
        // Names come from the server and the host: only a plain folder name may reach the disk, and
        // none that the library root uses for itself.
        if (!IsLibraryName(shown.name))
            continue;
        const QString folder = root.path + u'/' + shown.name;
        if (!QFileInfo::exists(folder))
            MakeDirs(folder);
        if (names.contains(shown.name) || FindNodeByPath(root, folder))
            continue;
        names.insert(shown.name);
        libraries.push_back(MakeNode(root.title, shown.name, folder, kDirKind));
    }
    ScanLibraries(libraries, std::move(dropped));
    for (auto& library : libraries)
        AddChildNode(root, std::move(library), false);
}

} // namespace

void LoadLibraries(std::unique_ptr<LibraryNode>& root, const QString& libraryRoot, TimerService& timers)
{
    std::vector<std::unique_ptr<LibraryNode>> dropped;
    if (root) {
        // The list in memory holds the inserts of this run, which the file may not have yet.
        KeepExistingRecent(*root);
        dropped.swap(root->folders);
    } else {
        root = MakeNode(QString(), kRootTitle, libraryRoot, kDirKind);
        LoadRecentList(*root);
    }
    AddLibraries(*root, std::move(dropped));
    timers.start(kTabsRebuildTimer, kTabsRebuildDelayMs);
}

void ReloadSection(std::unique_ptr<LibraryNode>& root, const QString& nameOrPath, TimerService& timers,
                   LibraryTreePanel& panel)
{
    if (!root)
        return;
    if (nameOrPath == kRecentSection) {
        LoadRecentList(*root);
        return;
    }
    if (nameOrPath == kFavouritesSection) {
        panel.reloadFavourites();
        return;
    }
    if (!QFileInfo::exists(nameOrPath) || nameOrPath == root->path) {
        LoadLibraries(root, root->path, timers);
        return;
    }
    if (LibraryNode* node = FindNodeByPath(*root, nameOrPath)) {
        if (node->parent == root.get()) {
            node->folders.clear();
            ScanLibrary(*node);
            panel.libraryReloaded(*node, false);
        }
        return;
    }
    LibraryNode* parent = FindNodeByPath(*root, nameOrPath.left(std::max<qsizetype>(nameOrPath.lastIndexOf(u'/'), 0)));
    if (!parent)
        return;
    if (parent == root.get()) {
        auto library = MakeNode(root->title, FileTitleFromPath(nameOrPath, true), nameOrPath, kDirKind);
        ScanLibrary(*library);
        LibraryNode& added = *library;
        AddChildNode(*root, std::move(library), false);
        panel.libraryReloaded(added, false);
    } else if (parent->parent == root.get()) {
        QStringList blocks = ListFolder(nameOrPath, false);
        if (blocks.isEmpty())
            return;
        SortPaths(blocks);
        auto category = MakeNode(parent->title, FileTitleFromPath(nameOrPath, true), nameOrPath, kDirKind);
        AddBlocks(*category, std::move(blocks));
        AddChildNode(*parent, std::move(category), false);
        panel.libraryReloaded(*parent, true);
    }
}

} // namespace blockdock
