#pragma once
// Everything the panel draws on its own surface: frame, strips, the search box, the placeholder
// of an empty content area and the status line. The child controls draw themselves.

#include <QString>

class QPainter;

namespace blockdock {

struct PanelState;

// What the painter reads besides the panel state.
struct PanelPaintInput {
    const PanelState& state;
    int width = 0;   // client size in pixels
    int height = 0;
    int searchResults = 0;         // results of the current search
    bool newestSearchRunning = false;
};

void PaintPanel(QPainter& painter, const PanelPaintInput& input);

// The values the painter draws from, to tell whether a paint is due.
struct PaintedValues {
    int mode, tab, categories, favouritesSync, search, download, results;
    bool searchIdle, pending, requested, shown, update, running;
    QString blockName, tabText;
    bool operator==(const PaintedValues&) const = default;
};
PaintedValues ValuesPainted(const PanelPaintInput& input);

// The content placeholder's sprite and line, when the state shows one. The placeholder sprites
// sit in the sheet's top row: only their x differs.
struct Placeholder {
    int spriteX = -1;  // -1: no placeholder
    QString text;
};
Placeholder PlaceholderFor(const PanelPaintInput& input);

} // namespace blockdock
