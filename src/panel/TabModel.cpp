/*
 * Pure helpers that turn the library tree and catalogue into tab texts and tab markers, label
 * category buttons and compute where the grid and the buttons go. Every position is a design-unit
 * value passed through Scaled(), so one layout serves each display scale. The panel controller
 * calls them when it rebuilds the tab list and when it shows a tab.
 */
#include "TabModel.h"

#include "Decimal.h"
#include "DisplayScale.h"
#include "InfoFiles.h"
#include "LibraryNode.h"
#include "PanelIds.h"

namespace blockdock {
namespace {

// Layout in design units; each value is scaled before it reaches the view.
constexpr int kGridLeft = 133;
constexpr int kGridWidth = 617;
constexpr int kOneRowTop = 72;
constexpr int kTwoRowsTop = 106;
constexpr int kGridBottom = 415;
constexpr int kFavouritesToolbarShift = 38;
// With 18 buttons at most, a tab has one or two rows of buttons.
constexpr int kButtonsPerRow = 9;

} // namespace

QStringList TabTexts(const LibraryNode* root)
{
    // The two fixed tabs always come first, even with no tree. A library folder titled as the
    // favourites text is skipped so that tab is not listed twice.
    QStringList tabs{kRecentlyUsedText, kFavouritesText};
    if (root) {
        for (const auto& folder : root->folders) {
            if (folder->title != kFavouritesText)
                tabs << folder->title;
        }
    }
    return tabs;
}

int FindTabIndex(const QStringList& tabs, const QString& text)
{
    return static_cast<int>(tabs.indexOf(text));
}

int TabMarker(LibraryNode& root, const LibraryCatalogue& catalogue, const QString& tabText)
{
    const LibraryNode* folder = FindNodeByPath(root, root.path + u'/' + tabText);
    // A tab with no folder in the tree, or a folder with no categories, counts as not downloaded.
    if (!folder || folder->folders.empty())
        return kMarkerNotDownloaded;
    const LibraryRecord record = FindLibraryRecord(catalogue, tabText);
    if (record.name.isEmpty() || record.url.isEmpty())
        return kMarkerNormal;
    // The catalogue's decimal version is turned into an integer so it can be compared with the
    // installed one.
    return InstalledLibraryVersion(record.name) < DecimalToInt(record.ver) ? kMarkerUpdate : kMarkerNormal;
}

QString CategoryTooltip(const QString& title)
{
    const qsizetype dots = title.indexOf(QStringLiteral(".."));
    // For "a..b" dots is 1, giving "b". For "..b" dots is 0, so the whole title is kept.
    return dots >= 1 ? title.mid(dots + 2) : title;
}

PixelRect CategoryGridPlace(int categoryCount, bool favouritesTab)
{
    // Scaled as Scaled() does, with the toolbar's shift added before truncating.
    const float s = CurrentDisplayScale().scaleFactor;
    const int shift = favouritesTab ? Scaled(kFavouritesToolbarShift) : 0;
    const int top = categoryCount <= kButtonsPerRow ? kOneRowTop : kTwoRowsTop;
    // For example, at scale 1.5 on the favourites tab with 12 categories: top is 106 and shift is
    // Scaled(38) = 57, so y = 159 + 57 = 216 and height = 309 × 1.5 − 57 = 406.5, truncated to
    // 406.
    return {Scaled(kGridLeft), static_cast<int>(static_cast<float>(top) * s + static_cast<float>(shift)), Scaled(kGridWidth),
            static_cast<int>(static_cast<float>(kGridBottom - top) * s - static_cast<float>(shift))};
}

PixelRect FullGridPlace()
{
    return {Scaled(kGridLeft), Scaled(kOneRowTop), Scaled(kGridWidth), Scaled(kGridBottom - kOneRowTop)};
}

PixelRect CategoryButtonPlace(int index, int firstRowTop)
{
    const int row = index / kButtonsPerRow;
    // For example, index 10 falls in row 1, column 1: x = 136 + 68 = 204 and y = firstRowTop + 34,
    // before scaling.
    return {Scaled(136 + 68 * (index % kButtonsPerRow)), Scaled(firstRowTop + 34 * row), Scaled(65), Scaled(24)};
}

PixelRect ScaledRect(int left, int top, int right, int bottom)
{
    const int x = Scaled(left);
    const int y = Scaled(top);
    // Width and height come from the scaled edges, so neighbouring rectangles share an edge
    // without rounding gaps.
    return {x, y, Scaled(right) - x, Scaled(bottom) - y};
}

bool Contains(const PixelRect& area, int x, int y)
{
    // Half-open: a point on the right or bottom edge is outside.
    return x >= area.x && x < area.x + area.width && y >= area.y && y < area.y + area.height;
}

} // namespace blockdock
