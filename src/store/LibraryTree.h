#pragma once
// Building the library tree from disk: the recently-used entries and the shown libraries under the
// root, up to 18 categories under each library, the ".dwg" blocks under each category.

#include "LibraryNode.h"

#include <QString>

#include <memory>

namespace blockdock {

class TimerService;

// Restarted by every load; when it fires the panel rebuilds its tabs and reselects selectedPath.
inline constexpr int kTabsRebuildTimer = 1011;
inline constexpr int kTabsRebuildDelayMs = 150;
inline constexpr int kMaxCategories = 18;

inline const QString kRecentSection = QStringLiteral("最近使用");
inline const QString kFavouritesSection = QStringLiteral("我的收藏");

// What the panel does when part of the tree was reloaded.
class LibraryTreePanel {
public:
    virtual ~LibraryTreePanel() = default;
    // library was rescanned or got a new category. When its tab is the current one and the panel
    // is not searching, the panel sets forceCategoryReload if categoryAdded and then shows the
    // tab again (SelectTab (its row, false)).
    virtual void libraryReloaded(const LibraryNode& library, bool categoryAdded) = 0;
    // Rebuilds the favourites folder under the root.
    virtual void reloadFavourites() = 0;
};

// Rebuilds the whole tree in place, keeping the root node object; creates the root (path
// libraryRoot) on the first call, with the recently-used list from its file. Later calls keep the
// list in memory, which holds this run's inserts, less the entries whose files are gone. Node
// references taken before, other than those of the recently-used entries, are invalid afterwards.
void LoadLibraries(std::unique_ptr<LibraryNode>& root, const QString& libraryRoot, TimerService& timers);

// Rebuilds one top-level entry: kRecentSection, kFavouritesSection, or the path of a library or
// of a category folder. A path that is missing on disk, or is the root, reloads everything.
void ReloadSection(std::unique_ptr<LibraryNode>& root, const QString& nameOrPath, TimerService& timers,
                   LibraryTreePanel& panel);

} // namespace blockdock
