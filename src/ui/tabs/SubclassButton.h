#pragma once
// A category button above the grid: one per category folder of the open library or favourites.
// Its text is the folder's title and it keeps the folder's full path.

#include "controls/SkinButton.h"

namespace blockdock {

class MessagePump;

class CSubclassButton : public CSkinButton {
    Q_OBJECT
public:
    CSubclassButton(int id, MessagePump& pump, QWidget* parent);

    QString path() const { return path_; }
    void setPath(const QString& path) { path_ = path; }

    // What the button shows of its title: the part after the first ".." when that is not at the
    // very start, otherwise the whole title.
    QString shownTitle() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    MessagePump& pump_;
    QString path_;
};

} // namespace blockdock
