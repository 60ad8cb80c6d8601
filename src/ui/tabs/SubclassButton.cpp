#include "SubclassButton.h"

#include "DisplayScale.h"
#include "Fonts.h"
#include "Labels.h"
#include "MessagePump.h"
#include "TabModel.h"
#include "controls/SkinColours.h"

#include <QMouseEvent>
#include <QPainter>

namespace blockdock {
namespace {

// UM_PANEL_ACTION code of a double-click; lParam is the button's id.
constexpr std::uint64_t kCategoryDoubleClicked = 2;
// UM_FAVOURITES_EVENT code of a right press; lParam is the button's id.
constexpr std::uint64_t kCategoryMenu = 9;

} // namespace

CSubclassButton::CSubclassButton(int id, MessagePump& pump, QWidget* parent)
    : CSkinButton(id, 0, parent), pump_(pump)
{
}

QString CSubclassButton::shownTitle() const
{
    return CategoryTooltip(text());
}

void CSubclassButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect box = rect();
    p.fillRect(box, Qt::white);

    const bool lit = selected() || hovered();
    const int barHeight = Scaled(3);
    const QRect textBox = box.adjusted(0, 0, 0, -barHeight);
    p.setFont(UiFont(lit ? FontBold : FontNormal));
    p.setPen(lit ? skin::kAccentBlue : QColor(Qt::black));
    p.drawText(textBox, Qt::TextSingleLine | Qt::AlignCenter, FitLabel(shownTitle(), p.font(), textBox.width()));

    if (selected())
        p.fillRect(QRect(0, box.height() - barHeight, box.width(), barHeight), skin::kAccentBlue);
}

void CSubclassButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton) {
        pump_.post(Message{UM_FAVOURITES_EVENT, kCategoryMenu, id()});
        event->accept();
        return;
    }
    CSkinButton::mousePressEvent(event);
}

void CSubclassButton::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second press of a double-click stops here: the first one already gave the click.
    if (event->button() == Qt::LeftButton) {
        pump_.post(Message{UM_PANEL_ACTION, kCategoryDoubleClicked, id()});
        event->accept();
        return;
    }
    mousePressEvent(event);
}

} // namespace blockdock
