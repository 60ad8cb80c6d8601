#pragma once
// The tab list and the category buttons as plain data: which tabs exist, what marks them, how a
// category button is labelled and where the grid and the buttons go.

#include "LibraryCatalogue.h"
#include "PanelView.h"

#include <QString>
#include <QStringList>

namespace blockdock {

struct LibraryNode;

inline const QString kRecentlyUsedText = QStringLiteral("最近使用");
inline const QString kFavouritesText = QStringLiteral("我的收藏");
inline const QString kFavouritesFolderSuffix = QStringLiteral("_收藏");

// "最近使用", "我的收藏", then the title of every library under root, in the root's order.
QStringList TabTexts(const LibraryNode* root);
// The first tab whose text equals text, or -1.
int FindTabIndex(const QStringList& tabs, const QString& text);

// 1 when the installed version is below the catalogue's, 0 when installed and current or not in
// the catalogue, 2 when the tab's folder has no categories.
int TabMarker(LibraryNode& root, const LibraryCatalogue& catalogue, const QString& tabText);

// The title, or the part after the first ".." when that starts after the first character.
QString CategoryTooltip(const QString& title);

// The grid below the category buttons of a library or favourites tab.
PixelRect CategoryGridPlace(int categoryCount, bool favouritesTab);
// The grid with no category buttons above it: the recently-used tab and search mode.
PixelRect FullGridPlace();
// Button index 0 to 17 below a first row at firstRowTop (design units).
PixelRect CategoryButtonPlace(int index, int firstRowTop);

// A design-unit rectangle (left, top, right, bottom) in pixels.
PixelRect ScaledRect(int left, int top, int right, int bottom);
bool Contains(const PixelRect& area, int x, int y);

} // namespace blockdock
