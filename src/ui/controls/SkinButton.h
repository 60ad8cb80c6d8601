#pragma once
// The program's push button, always drawn by the program in one of the numbered skin styles.
// Its icon is a pair of sprites side by side; the second one is the hover, selected or disabled
// look, depending on the style.

#include <QPushButton>
#include <QRect>

namespace blockdock {

class CSkinButton : public QPushButton {
    Q_OBJECT
public:
    CSkinButton(int id, int skinStyle, QWidget* parent);

    int id() const { return id_; }
    int skinStyle() const { return skinStyle_; }
    void setSkinStyle(int skinStyle);
    // The icon pair at sheet position (x, y) with sprites of size n.
    void setSkinIcon(int x, int y, int n);
    // File pixels of the pair's first sprite; the second starts at its right edge.
    QRect skinIcon() const { return icon_; }
    bool hovered() const { return hovered_; }
    bool selected() const { return selected_; }
    void setSelected(bool selected);
    // Why the button may be greyed. While it is disabled by itself, not by a window disabled
    // around it, the reason is its tooltip and a click still gives its command, so the command
    // can tell the user why nothing else happens.
    void setDisabledReason(const QString& reason);

signals:
    // A click, carrying the button's id.
    void command(int id);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

    // The first sprite of the pair, or the second one when swap is set, stretched into target.
    void drawIcon(QPainter& painter, const QRect& target, bool swap) const;

private:
    int id_;
    int skinStyle_;
    QRect icon_;
    bool hovered_ = false;
    bool selected_ = false;
    QString disabledReason_;
};

} // namespace blockdock
