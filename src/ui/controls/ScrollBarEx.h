#pragma once
// A drawn skin laid over a list's own vertical scroll bar: white track and caps, and a flat grey
// thumb that follows the real one. The skin takes no mouse input, so the bar underneath keeps
// working. It shows exactly while its list is visible and scrollable: it follows the list's
// showing, hiding, moving and resizing and the bar's range and position, not only the list's
// repaints, since a hidden list never repaints.

#include <QPointer>
#include <QWidget>

class QAbstractScrollArea;
class QScrollBar;

namespace blockdock {

class CScrollBarEx : public QWidget {
    Q_OBJECT
public:
    CScrollBarEx();

    // Becomes a sibling of list, over its vertical scroll bar.
    void Attach(QAbstractScrollArea* list);
    // Move over the bar, on top of the list, and repaint; or hide when the list shows no bar.
    // Called after every paint of the list, and on every change of the list or its bar.
    void Follow();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QAbstractScrollArea> list_;
};

// Makes the list's own bar as wide as the skin laid over it, so the skin's thumb covers the bar's
// thumb exactly.
void MatchSkinWidth(QScrollBar& bar);

} // namespace blockdock
