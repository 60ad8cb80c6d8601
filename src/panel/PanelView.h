#pragma once
// What the panel logic asks of its window. src/ui implements it; tests record the calls.

namespace blockdock {

class PanelView {
public:
    virtual ~PanelView() = default;

    // Topmost and visible without moving or sizing, shown and brought to the top.
    virtual void showPanel() = 0;
    virtual void hidePanel() = 0;
    // Repaints a rectangle of the client area, in pixels.
    virtual void repaint(int x, int y, int width, int height) = 0;
    virtual int clientWidth() const = 0;
    virtual int clientHeight() const = 0;
    // Ends the panel's run; the process then exits with exitCode.
    virtual void quit(int exitCode) = 0;
};

} // namespace blockdock
