#pragma once
// A drawn skin laid over a list's own vertical scroll bar: white track and caps, and a flat grey
// thumb that follows the real one. The skin takes no mouse input, so the bar underneath keeps
// working.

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
    // Called after every paint of the list: move over the bar, on top of the list, and repaint.
    void Follow();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<QAbstractScrollArea> list_;
};

// Makes the list's own bar as wide as the skin laid over it, so the skin's thumb covers the bar's
// thumb exactly.
void MatchSkinWidth(QScrollBar& bar);

} // namespace blockdock
