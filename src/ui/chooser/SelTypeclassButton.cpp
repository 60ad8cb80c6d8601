#include "chooser/SelTypeclassButton.h"

#include "DisplayScale.h"
#include "ElidedText.h"
#include "Fonts.h"
#include "Labels.h"
#include "controls/SkinColours.h"
#include "controls/SkinImages.h"

#include <QPainter>

#include <algorithm>

namespace blockdock {
namespace {

const QColor kChosenFrame(0, 122, 255);
const QColor kFrame(210, 210, 210);
const QColor kChosenHoveredFill(206, 232, 254);
const QColor kChosenFill(232, 244, 254);
const QColor kHoveredFill(229, 229, 234);

void DrawPart(QPainter& p, const QRect& box, const QString& text, const QColor& colour)
{
    p.setPen(colour);
    DrawElidedLine(p, box, text);
}

} // namespace

CSelTypeclassButton::CSelTypeclassButton(int id, const QString& name, const QString& describe, QWidget* parent)
    : CSkinButton(id, 0, parent), describe_(describe)
{
    setText(name);
    setToolTip(u'(' + describe + u')');
    setAutoDefault(false);
}

void CSelTypeclassButton::paintEvent(QPaintEvent*)
{
    using namespace skin;
    QPainter p(this);
    const int w = width();
    const int h = height();
    const double s = CurrentDisplayScale().scaleFactor;
    // The top and right strips stay as white as the pane behind the card.
    p.fillRect(rect(), Qt::white);
    p.fillRect(QRect(QPoint(0, 6), QPoint(w - 7, h - 1)), selected() ? kChosenFrame : kFrame);
    const QColor fill = selected() ? (hovered() ? kChosenHoveredFill : kChosenFill) : (hovered() ? kHoveredFill : Qt::white);
    p.fillRect(QRect(1, 7, w - 8, h - 8), fill);

    const QFont font = UiFont(FontNormal);
    p.setFont(font);
    const QString first = selected() ? text() : QStringLiteral("+ ") + text();
    const QString second = QStringLiteral("（") + describe_ + QStringLiteral("）");
    const int width1 = MeasureLabel(first, font).width();
    const int width2 = MeasureLabel(second, font).width();
    // The pair is centred in the body, but never closer than 5 units to its left edge.
    const int left = std::max(static_cast<int>((w - 6 * s - width1 - width2) / 2), Scaled(5));
    const int right = static_cast<int>(w - 6 * s);
    const int top = static_cast<int>(6 * s);
    // A name too long for the card keeps its end; the description gives way first.
    DrawPart(p, QRect(QPoint(left, top), QPoint(right - 1, h - 1)), FitLabel(first, font, right - left), kTextDark);
    DrawPart(p, QRect(QPoint(left + width1, top), QPoint(right - 1, h - 1)), second, kTextLight);

    if (selected()) {
        const QRect badge(static_cast<int>(w - 14 * s), 0, Scaled(14), Scaled(14));
        DrawSkin(p, badge, SpriteRect(hovered() ? 186 : 158, 72, 14));
    }
}

} // namespace blockdock
