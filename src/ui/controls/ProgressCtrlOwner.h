#pragma once
// A rounded progress bar. The filled share is position / maximum of the width: the minimum only
// bounds what SetPos accepts.

#include <QColor>
#include <QWidget>

#include <cstdint>

namespace blockdock {

class CProgressCtrlOwner : public QWidget {
    Q_OBJECT
public:
    explicit CProgressCtrlOwner(QWidget* parent);

    // -1, with nothing changed, when p lies outside [minimum, maximum]; otherwise stores p,
    // repaints at once and returns 0.
    int SetPos(int p);
    int pos() const { return position_; }
    void setRange(int16_t minimum, int16_t maximum);
    void setColours(const QColor& bar, const QColor& track, const QColor& border);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int16_t position_ = 0;
    int16_t minimum_ = 0;
    int16_t maximum_ = 100;
    QColor bar_{87, 153, 245};
    QColor track_{82, 82, 82};
    QColor border_{104, 104, 104};
};

} // namespace blockdock
