#pragma once
// An X server of the test's own (Xvfb, 1920 x 1080, so the panel runs at scale 1.28), and the
// pointer, keyboard and window queries of xdotool and xmodmap on it.

#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QStringList>

namespace blockdock::test {

class VirtualDisplay {
public:
    VirtualDisplay();
    ~VirtualDisplay();
    const QString& name() const { return display_; }

    // Whether a visible window of that title exists, once it settles within 20 s.
    bool waitVisible(const QString& title, bool visible);
    // The screen rectangle of the visible window with that title; empty when there is none.
    QRect windowGeometry(const QString& title);
    // Clicks (count 2: double-clicks) the left button at a screen point.
    void click(QPoint at, int count = 1);
    // Types text into the window with the keyboard focus, without an input method.
    void type(const QString& text);
    // Saves the whole screen as a PNG.
    bool screenshot(const QString& file);

private:
    QString run(const QString& program, const QStringList& arguments);

    QProcess server_;
    QString display_;
};

} // namespace blockdock::test
