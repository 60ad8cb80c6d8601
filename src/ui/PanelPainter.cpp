/*
 * Paints the whole panel from a PanelPaintInput in four layers: background strips and titles, the
 * upper strip, the content placeholders and hints, then the status line. PlaceholderFor chooses
 * the sprite and text shown when a search or a tab has nothing to list. ValuesPainted gathers
 * every state value those layers read. The window compares that set between paints and repaints
 * only when it changes, so a new value read by a layer must also be added there.
 */
#include "PanelPainter.h"

#include "DesignRect.h"
#include "ElidedText.h"
#include "Fonts.h"
#include "HighlightedText.h"
#include "PanelIds.h"
#include "PanelState.h"
#include "controls/SkinColours.h"
#include "controls/SkinImages.h"

#include <QFontMetrics>
#include <QPainter>

namespace blockdock {
namespace {

using namespace skin;

// Edge lengths passed to DrawSprite: placeholder pictures and the small marks.
constexpr int kPlaceholderSize = 70;
constexpr int kMarkSize = 14;

// flags: alignment and text flags of QPainter::drawText. A text kept in its box is drawn in a
// smaller font where the face is too wide for the box.
void DrawText(QPainter& p, const QRect& box, const QString& text, FontRole font, const QColor& colour,
    int flags = Qt::AlignLeft | Qt::AlignVCenter)
{
    // Texts allowed past their box keep the full-size font. All others are shrunk by FittingFont
    // to the box width, down to 11 pixels.
    p.setFont((flags & Qt::TextDontClip) ? UiFont(font) : FittingFont(UiFont(font), text, box.width()));
    p.setPen(colour);
    p.drawText(box, flags | Qt::TextSingleLine, text);
}

void DrawElidedText(QPainter& p, const QRect& box, const QString& text, FontRole font, const QColor& colour)
{
    p.setFont(UiFont(font));
    p.setPen(colour);
    // The role's font is shrunk first; the text is cut with an ellipsis only if even the smallest
    // size is too wide.
    DrawFittedLine(p, box, text);
}

// A box with a 2-pixel accent blue frame inside its edges.
void DrawFramedBox(QPainter& p, const QRect& box, const QColor& fill)
{
    // Filling the whole box blue and then the inset with the fill colour leaves the frame. The
    // 2-pixel inset is in pixels and is not scaled.
    p.fillRect(box, kAccentBlue);
    p.fillRect(box.adjusted(2, 2, -2, -2), fill);
}

bool Searching(const PanelState& state)
{
    return state.panelMode == PanelMode::Search;
}

void PaintStrips(QPainter& p, int w, int h)
{
    p.fillRect(0, 0, w, h, Qt::white);
    p.setPen(kFrameGrey);
    p.drawRect(0, 0, w - 1, h - 1);
    const int stripHeight = Scaled(29);
    p.fillRect(1, 1, w - 2, stripHeight, kStripGrey);
    // The lower strip starts 29 scaled units above the bottom border line: with h 480 at scale 1
    // it covers y 450 to 478, just inside the border.
    p.fillRect(1, LessDesign(h - 1, 29), w - 2, stripHeight, kStripGrey);
    // Nothing stands right of the title texts, so a face wider than the design's may run on.
    DrawText(p, DesignRect(11, 0, 100, 30), QStringLiteral("Plinthos"), FontNormal, kTextDark,
        Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip);
    DrawText(p, DesignRect(75, 0, 210, 30), QStringLiteral("（快捷开关：Ctrl+Tab）"), FontNormal, kTextMid,
        Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip);
    p.setPen(kFrameGrey);
    p.drawLine(Scaled(722), Scaled(9), Scaled(722), Scaled(21) - 1);
}

void PaintUpperStrip(QPainter& p, const PanelState& state)
{
    // In search mode the upper strip is a white framed box with a mark. Otherwise it is a filled
    // framed box with the same mark and a bold label.
    if (Searching(state)) {
        DrawFramedBox(p, DesignRect(12, 40, 686, 64), Qt::white);
        DrawSprite(p, 28, 72, kMarkSize, QPoint(19, 46));
        return;
    }
    DrawFramedBox(p, DesignRect(13, 42, 106, 65), kBoxFill);
    DrawSprite(p, 28, 72, kMarkSize, QPoint(19, 46));
    DrawElidedText(p, DesignRect(37, 42, 104, 65), QStringLiteral("全库搜索"), FontBold, kAccentBlue);
}

void PaintContent(QPainter& p, const PanelPaintInput& input)
{
    const PanelState& state = input.state;
    const Placeholder placeholder = PlaceholderFor(input);
    // PlaceholderFor returns {} where nothing is to be shown; only a spriteX of 0 or more is
    // drawn.
    if (placeholder.spriteX >= 0) {
        // Where the sprite and its line go depends on the case, not on the sprite.
        QPoint at(352, 158);
        // The default text line spans the panel's full width, 20 units high, with the text centred
        // in it.
        QRect line(QPoint(0, Scaled(228)), QPoint(input.width - 1, Scaled(248) - 1));
        if (Searching(state)) {
            at = QPoint(354, 169);
            line = DesignRect(280, 250, 495, 262);
        } else if (state.currentTab == kRecentlyUsedTab) {
            at = QPoint(353, 169);
            line = DesignRect(322, 240, 454, 269);
        } else if (state.currentTab > kFavouritesTab) {
            line = DesignRect(352, 233, 422, 253);
        }
        DrawSprite(p, placeholder.spriteX, 0, kPlaceholderSize, at);
        DrawText(p, line, placeholder.text, FontNormal, kTextLight, Qt::AlignCenter);
    }
    // The tip shows only while results are listed and downloadState is 0.
    if (Searching(state) && input.searchResults > 0 && state.downloadState == 0)
        DrawText(p, DesignRect(510, 427, 745, 447), QStringLiteral("提示：收藏下载的图块，下次快速找到"), FontNormal,
            kAccentBlue, Qt::AlignRight | Qt::AlignVCenter);
    // The recently-used heading with its underline shows only when that tab has categories to
    // list.
    if (!Searching(state) && state.currentTab == kRecentlyUsedTab && state.categoryCount > 0) {
        DrawText(p, DesignRect(144, 42, 204, 62), QStringLiteral("最近使用"), FontBold, kAccentBlue);
        p.fillRect(Scaled(137), Scaled(62), Scaled(63), Scaled(2), kAccentBlue);
    }
}

void PaintStatusLine(QPainter& p, const PanelPaintInput& input)
{
    const PanelState& state = input.state;
    const bool requested = state.downloadRequested;
    // downloadState 1 shows text only while libraries are pending, and states 2 and 3 add a mark
    // sprite. downloadRequested chooses between the two wordings of each state.
    if (state.downloadState == 1 && !state.pendingLibraries.isEmpty()) {
        DrawText(p, DesignRect(572, 428, 640, 448), requested ? QStringLiteral("正在下载") : QStringLiteral("正在更新"),
            FontNormal, kTextDark, Qt::AlignRight | Qt::AlignVCenter);
    } else if (state.downloadState == 2) {
        DrawText(p, DesignRect(696, 428, 748, 448), requested ? QStringLiteral("下载完成") : QStringLiteral("更新完成"),
            FontNormal, kTextDark);
        DrawSprite(p, 158, 72, kMarkSize, QPoint(676, 432));
    } else if (state.downloadState == 3) {
        DrawText(p, DesignRect(625, 428, 750, 448),
            requested ? QStringLiteral("下载失败，请检查网络") : QStringLiteral("更新失败，请检查网络"), FontNormal, kTextDark);
        DrawSprite(p, 172, 72, kMarkSize, QPoint(607, 432));
    } else if (state.downloadState == 0 && !state.statusBlockName.isEmpty() && !state.downloadShown && !state.updateAvailable) {
        DrawText(p, DesignRect(588, 427, 750, 447), QStringLiteral("注：双击缩略图快速插入图块"), FontNormal, kAccentBlue);
    }

    // A block name takes the left of the status line. Otherwise a search shows its count, but only
    // when it is not idle and the newest search has finished.
    if (!state.statusBlockName.isEmpty()) {
        DrawText(p, DesignRect(10, 427, 49, 447), QStringLiteral("名称："), FontBold, kTextDark);
        DrawText(p, DesignRect(49, 427, 530, 447), state.statusBlockName, FontNormal, kTextDark);
    } else if (Searching(state) && !state.searchIdle && !input.newestSearchRunning) {
        // DrawHighlightedText measures and draws with the painter's font, so that font must be set
        // first; it is cut to fit, never shrunk.
        p.setFont(UiFont(FontNormal));
        const QString count = QString::number(input.searchResults);
        // Up to where the hint on the right begins.
        const QRect line = DesignRect(10, 427, 510, 447);
        // The count is passed as the keyword, so the number is drawn in accent blue inside the
        // sentence.
        DrawHighlightedText(p, QStringLiteral("共%1条结果").arg(count), count, line, kTextDark);
    }

    // A currentTab outside tabs shows no update note, since the note prints the tab's title.
    const bool validTab = state.currentTab >= 0 && state.currentTab < state.tabs.size();
    if (state.updateAvailable && !Searching(state) && validTab) {
        const QString text = QStringLiteral("%1有新内容，").arg(state.tabs[state.currentTab]);
        const QRect box = DesignRect(520, 428, 695, 448);
        DrawText(p, box, text, FontNormal, kTextDark, Qt::AlignRight | Qt::AlignVCenter);
        const double s = CurrentDisplayScale().scaleFactor;
        // The width is measured in the same shrunk font DrawText used, so the mark's left edge
        // sits 20 units left of where the right-aligned text begins: at scale 1 with a 100-pixel
        // text, the mark covers x 575 to 590.
        const int textWidth = QFontMetrics(FittingFont(UiFont(FontNormal), text, box.width())).horizontalAdvance(text);
        const QRect mark(static_cast<int>(695 * s - textWidth - 20 * s), Scaled(430), Scaled(16), Scaled(16));
        DrawSkin(p, mark, SpriteRect(224, 88, 16));
    }
}

} // namespace

Placeholder PlaceholderFor(const PanelPaintInput& input)
{
    const PanelState& state = input.state;
    // While results are listed no placeholder shows. Otherwise searchState chooses it, and state 0
    // differs only by whether the search is idle.
    if (Searching(state)) {
        if (input.searchResults > 0)
            return {};
        switch (state.searchState) {
        case 0:
            return {140, state.searchIdle ? QStringLiteral("搜索图块") : QStringLiteral("未找到匹配的图块")};
        case 1:
            return {434, QStringLiteral("图块加载中，请稍候")};
        case 2:
            return {364, QStringLiteral("网络中断，请检查后重试")};
        default:
            return {140, QStringLiteral("未找到匹配的图块")};
        }
    }
    // Outside search, any categories mean there is content to show. Otherwise recently used, tabs
    // after favourites and favourites each get their own placeholder; any other tab gets none.
    if (state.categoryCount != 0)
        return {};
    if (state.currentTab == kRecentlyUsedTab)
        return {0, QStringLiteral("最近使用为空")};
    if (state.currentTab > kFavouritesTab)
        return {210, QStringLiteral("暂无图块")};
    if (state.currentTab != kFavouritesTab)
        return {};
    // Sync states other than -1 to 4 draw no placeholder.
    switch (state.favouritesSyncState) {
    case 0:
        return {552, QStringLiteral("本地收藏与云端不一致，是否同步替换云端数据？")};
    case 1:
        return {434, QStringLiteral("加载中，请稍候...")};
    case 2:
        return {434, QStringLiteral("同步中，请稍候...")};
    case 3:
        return {364, QStringLiteral("加载失败，请连接网络后重试")};
    case 4:
        return {364, QStringLiteral("同步失败，请连接网络后重试")};
    case -1:
        return {70, QStringLiteral("收藏为空")};
    default:
        return {};
    }
}

// The tab title is included because the update note prints it. An invalid tab yields an empty
// string here, just as the note is then skipped.
PaintedValues ValuesPainted(const PanelPaintInput& input)
{
    const PanelState& s = input.state;
    const bool validTab = s.currentTab >= 0 && s.currentTab < s.tabs.size();
    return {static_cast<int>(s.panelMode), s.currentTab, s.categoryCount, s.favouritesSyncState, s.searchState, s.downloadState,
        input.searchResults, s.searchIdle, s.pendingLibraries.isEmpty(), s.downloadRequested, s.downloadShown, s.updateAvailable,
        input.newestSearchRunning, s.statusBlockName, validTab ? s.tabs[s.currentTab] : QString()};
}

void PaintPanel(QPainter& painter, const PanelPaintInput& input)
{
    // The strips fill the whole background first, so they must be painted before the later layers.
    PaintStrips(painter, input.width, input.height);
    PaintUpperStrip(painter, input.state);
    PaintContent(painter, input);
    PaintStatusLine(painter, input);
}

} // namespace blockdock
