#pragma once
// The drop-down list of the collect, move and share dialogs. The control itself is never seen:
// its dialog draws the box and drops the list down below the control's place on a click. Items
// are texts of a fixed height, painted by the list: the chosen one light blue, the one under the
// pointer or the keyboard paler blue. Picking an item remembers it as the choice, hides the
// list and tells the dialog.

#include <QListWidget>

namespace blockdock {

class ShareSelComboBox : public QListWidget {
    Q_OBJECT
public:
    // Lists at most this many items before scrolling.
    static constexpr int kVisibleItems = 8;

    ShareSelComboBox(int id, QWidget* dialog);

    int id() const { return id_; }
    void setItemHeight(int pixels);
    int itemHeight() const { return itemHeight_; }
    // The control's place in dialog pixels; the list drops down below it, as wide as it.
    void setPlace(const QRect& place) { place_ = place; }
    QRect place() const { return place_; }
    void setItems(const QStringList& texts);
    // The chosen index, 0 after setItems, -1 when the list is empty.
    int choice() const { return choice_; }
    // The chosen item's text, empty when there is none.
    QString choiceText() const;
    void dropDown();

signals:
    // The user picked an item (the dialog's request-done message, code 2).
    void requestDone(int code);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void choose(int row);

    int id_;
    int itemHeight_ = 16;
    int choice_ = -1;
    QRect place_;
};

} // namespace blockdock
