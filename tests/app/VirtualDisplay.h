#pragma once
// An X server of the test's own (Xvfb, 1920 x 1080, so the panel runs at scale 1.28), and the
// pointer, keyboard and window queries of xdotool and xmodmap on it.

#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>

namespace blockdock::test {

// Xvfb's 1920 x 1080 screen gives the panel scale 1.28.
inline constexpr double kDisplayScale = 1.28;

inline int Px(double designValue)
{
    return static_cast<int>(designValue * kDisplayScale);
}

// The screen point of a design-unit point of a window of the panel.
inline QPoint OnPanel(const QRect& window, double x, double y)
{
    return window.topLeft() + QPoint(Px(x), Px(y));
}

class VirtualDisplay {
public:
    VirtualDisplay();
    ~VirtualDisplay();
    const QString& name() const { return display_; }

    // Whether a visible window of that title exists, once it settles within 20 s.
    bool waitVisible(const QString& title, bool visible);
    // The screen rectangle of the visible window with that title; empty when there is none.
    QRect windowGeometry(const QString& title);
    // Clicks (count 2: double-clicks) a button (1 left, 3 right) at a screen point.
    void click(QPoint at, int count = 1, int button = 1);
    // The screen rectangle of a visible window, of any title or none, that accepts, once one
    // shows within timeoutMs; empty when none does.
    QRect waitForWindow(const std::function<bool(const QRect&)>& accepts, int timeoutMs = 20000);
    // Types text into the window with the keyboard focus, without an input method.
    void type(const QString& text);
    // Saves the whole screen as a PNG.
    bool screenshot(const QString& file);

private:
    QString run(const QString& program, const QStringList& arguments);
    QRect geometryOf(const QString& window);

    QProcess server_;
    QString display_;
};

} // namespace blockdock::test
