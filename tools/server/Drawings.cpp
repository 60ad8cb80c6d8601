/*
 * Draws plan symbols of furniture, doors, windows and fixtures into images. FigureFor turns a
 * Shape and a variant into a Figure: its extent in block units and a function that draws it
 * through a Sketch. Place scales and centres that extent into an area of the painter. DrawBlock
 * and DrawAd prepare the image, the pen colours and the weight, then call draw. The variant
 * chooses sizes and options by its remainders, so one shape and variant always give the same
 * drawing.
 */
#include "Drawings.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <numbers>

namespace blockdock::server {
namespace {

// Drawing in block units (centimetres): three pens as CAD layers would give them.
class Sketch {
public:
    // weight multiplies every pen width: a picture drawn to be shown much smaller needs bolder lines.
    Sketch(QPainter& painter, QColor outline, QColor detail, QColor accent, double weight = 1.0)
        : p_(painter), outline_(outline), detail_(detail), accent_(accent), weight_(weight)
    {
    }

    // The outline pen is the widest and the detail pen the thinnest, and the weight scales all
    // three.
    void outline() { use(outline_, 1.6 * weight_); }
    void detail() { use(detail_, 1.0 * weight_); }
    // Dashed accents draw the wardrobe rail and the swings of the shower and fridge doors.
    void accent(bool dashed = false) { use(accent_, 1.1 * weight_, dashed); }

    void rect(double x, double y, double w, double h) { p_.drawRect(QRectF(x, y, w, h)); }
    void rrect(double x, double y, double w, double h, double r) { p_.drawRoundedRect(QRectF(x, y, w, h), r, r); }
    void line(double x1, double y1, double x2, double y2) { p_.drawLine(QPointF(x1, y1), QPointF(x2, y2)); }
    void circle(double cx, double cy, double r) { p_.drawEllipse(QPointF(cx, cy), r, r); }
    void ellipse(double cx, double cy, double rx, double ry) { p_.drawEllipse(QPointF(cx, cy), rx, ry); }
    // A quarter or other arc around (cx, cy); angles in degrees, counter-clockwise from 3 o'clock.
    void arc(double cx, double cy, double r, double start, double span)
    {
        // drawArc takes whole sixteenths of a degree, so degrees are multiplied by 16 and
        // truncated; 90 degrees becomes 1440.
        p_.drawArc(QRectF(cx - r, cy - r, 2 * r, 2 * r), static_cast<int>(start * 16), static_cast<int>(span * 16));
    }
    void path(const QPainterPath& path) { p_.drawPath(path); }
    QPainter& painter() { return p_; }

private:
    void use(QColor colour, double width, bool dashed = false)
    {
        QPen pen(colour, width);
        // A cosmetic pen keeps its width in device pixels, whatever scale Place applied, so a 1.6
        // outline stays 1.6 pixels wide in a small or a large image.
        pen.setCosmetic(true);
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        if (dashed)
            pen.setStyle(Qt::DashLine);
        p_.setPen(pen);
        // Each change of pen also clears the brush. A figure that fills a shape must set its brush
        // after picking the pen, as the tables, desk and office chair do.
        p_.setBrush(Qt::NoBrush);
    }

    QPainter& p_;
    QColor outline_;
    QColor detail_;
    QColor accent_;
    double weight_;
};

// Place fits the box from (0, 0) to (width, height) to its area, so anything draw paints outside
// that box lands outside the area.
struct Figure {
    double width;
    double height;
    std::function<void(Sketch&)> draw;
};

// One chair seen from above, its back towards -y, centred at the origin.
void Chair(Sketch& s, double size)
{
    s.outline();
    s.rrect(-size / 2, -size / 2, size, size, 4);
    s.detail();
    // The back is a strip 16% of the seat deep along the -y edge.
    s.rrect(-size / 2, -size / 2, size, size * 0.16, 2);
}

Figure SofaFigure(int seats, int variant)
{
    // Example, variant 4: the seat is 58, the arm 18 + 4 = 22 and the depth 88. FigureFor gives 2
    // + 4 % 3 = 3 seats, so the sofa is 2 * 22 + 3 * 58 = 218 wide.
    const double seat = 58 + 6 * (variant % 2);
    const double arm = 18 + 4 * (variant % 3);
    const double depth = 88 + 4 * (variant % 2);
    const double back = 20;
    const double width = 2 * arm + seats * seat;
    // The lambda captures by value, so the figure keeps its measures after this function returns.
    return {width, depth, [=](Sketch& s) {
                s.outline();
                s.rrect(0, 0, width, depth, 5);
                s.line(arm, back, width - arm, back);
                s.line(arm, 0, arm, depth);
                s.line(width - arm, 0, width - arm, depth);
                s.detail();
                for (int i = 0; i < seats; ++i) {
                    // Each cushion lies inside its seat slot, inset 2 on each side, below the back
                    // line at y = back; the back cushion sits above that line.
                    s.rrect(arm + i * seat + 2, back + 3, seat - 4, depth - back - 7, 5);
                    s.rrect(arm + i * seat + 4, 3, seat - 8, back - 6, 3);
                }
            }};
}

Figure CoffeeTableFigure(int variant)
{
    const double width = 100 + 10 * (variant % 4);
    const double depth = 55 + 5 * (variant % 3);
    // Odd variants are oval and even ones rectangular. The accent rings at 70% of the width are
    // drawn on both.
    const bool oval = variant % 2 == 1;
    return {width, depth, [=](Sketch& s) {
                s.outline();
                if (oval) {
                    s.ellipse(width / 2, depth / 2, width / 2, depth / 2);
                    s.detail();
                    s.ellipse(width / 2, depth / 2, width / 2 - 6, depth / 2 - 6);
                } else {
                    s.rrect(0, 0, width, depth, 3);
                    s.detail();
                    s.rect(7, 7, width - 14, depth - 14);
                }
                s.accent();
                s.circle(width * 0.7, depth * 0.45, 6);
                s.circle(width * 0.7, depth * 0.45, 2.5);
            }};
}

Figure TvCabinetFigure(int variant)
{
    const double width = 160 + 20 * (variant % 5);
    const double depth = 45;
    // The extra 14 of height holds the set drawn from y = 0 to 6 and its stand, which reaches into
    // the cabinet.
    return {width, depth + 14, [=](Sketch& s) {
                s.outline();
                s.rect(0, 14, width, depth);
                s.detail();
                // Even variants have 3 doors and odd ones 4; the dividing lines sit at width * i /
                // doors.
                const int doors = 3 + variant % 2;
                for (int i = 1; i < doors; ++i)
                    s.line(width * i / doors, 14, width * i / doors, 14 + depth);
                s.outline();
                const double tv = width * 0.55;
                s.rrect((width - tv) / 2, 0, tv, 6, 2);
                s.detail();
                s.rect(width / 2 - 14, 6, 28, 12);
            }};
}

Figure BedFigure(int variant)
{
    // Example, variant 5: width 120, length 210, and stands because 5 % 3 == 2. The figure is then
    // 120 + 2 * 50 = 220 wide.
    const double width = std::array{90.0, 120.0, 150.0, 180.0}[variant % 4];
    const double length = 200 + 10 * (variant % 2);
    const bool stands = variant % 3 == 2;
    const double side = stands ? 50 : 0;
    return {width + 2 * side, length, [=](Sketch& s) {
                s.outline();
                s.rect(side, 0, width, 10);
                s.rect(side + 2, 10, width - 4, length - 10);
                s.detail();
                // Beds 150 or wider get two pillows. For a width of 180, each pillow is (180 - 20
                // - 10) / 2 = 75.
                const int pillows = width >= 150 ? 2 : 1;
                const double pillow = (width - 20 - 10 * (pillows - 1)) / pillows;
                for (int i = 0; i < pillows; ++i)
                    s.rrect(side + 10 + i * (pillow + 10), 16, pillow, 32, 8);
                const double fold = 10 + length * 0.3;
                s.line(side + 2, fold, side + width - 2, fold);
                // The fold runs across the bed at 10 plus 30% of the length, with a diagonal from
                // 55% of the width.
                s.line(side + width * 0.55, fold, side + width - 2, fold + width * 0.4);
                if (stands) {
                    // One stand sits at x = 0 and one 6 beyond the bed's right edge, each side - 6
                    // = 44 wide, with an accent circle and a cross.
                    for (const double x : {0.0, side + width + 6}) {
                        s.outline();
                        s.rect(x, 2, side - 6, 42);
                        s.accent();
                        s.circle(x + (side - 6) / 2, 23, 10);
                        s.line(x + (side - 6) / 2 - 7, 16, x + (side - 6) / 2 + 7, 30);
                        s.line(x + (side - 6) / 2 - 7, 30, x + (side - 6) / 2 + 7, 16);
                    }
                }
            }};
}

Figure WardrobeFigure(int variant)
{
    const double width = 120 + 30 * (variant % 5);
    const double depth = 60;
    return {width, depth, [=](Sketch& s) {
                s.outline();
                s.rect(0, 0, width, depth);
                // The door count is width / 50 truncated: 120 gives 2, and 240 gives 4.
                const int doors = static_cast<int>(width / 50);
                s.detail();
                for (int i = 1; i < doors; ++i)
                    s.line(width * i / doors, depth - 4, width * i / doors, depth);
                s.line(0, depth - 4, width, depth - 4);
                s.accent(true);
                s.line(6, depth / 2 - 2, width - 6, depth / 2 - 2);
                s.detail();
                // The hanger strokes are spaced 9 + variant % 3 apart across the inside of the
                // carcass.
                for (double x = 14; x < width - 10; x += 9 + (variant % 3))
                    s.line(x, 9, x + 3, depth - 13);
            }};
}

Figure NightstandFigure(int variant)
{
    const double width = 45 + 5 * (variant % 3);
    return {width, 42, [=](Sketch& s) {
                s.outline();
                s.rect(0, 0, width, 42);
                s.detail();
                s.line(0, 36, width, 36);
                s.line(width / 2 - 6, 39, width / 2 + 6, 39);
                s.accent();
                s.circle(width / 2, 18, 11);
                s.circle(width / 2, 18, 3);
            }};
}

Figure DiningTableFigure(int variant)
{
    // The table seats 2 or 3 on each long side, in 60-wide slots, plus 5 of margin at each end.
    const int perSide = 2 + variant % 2;
    const double length = 60.0 * perSide + 10;
    const double depth = 85 + 5 * (variant % 2);
    const bool ends = variant % 3 == 0;
    const double chair = 42;
    const double gapX = ends ? chair + 6 : 0;
    // The height adds chair - 8 = 34 above and below the table for the chairs. When variant % 3 ==
    // 0, chair + 6 is also added at the left and right for the end chairs.
    return {length + 2 * gapX, depth + 2 * (chair - 8), [=](Sketch& s) {
                const double top = chair - 8;
                for (int i = 0; i < perSide; ++i) {
                    // Chair i is centred 30 into its slot, counted from the table's left edge at
                    // gapX plus the 5 margin.
                    const double x = gapX + 5 + 60 * i + 30;
                    s.painter().save();
                    // Each chair reaches 10 under the table edge. The far row is turned 180
                    // degrees, so every back faces away from the table.
                    s.painter().translate(x, top - chair / 2 + 10);
                    Chair(s, chair);
                    s.painter().restore();
                    s.painter().save();
                    s.painter().translate(x, top + depth + chair / 2 - 10);
                    s.painter().rotate(180);
                    Chair(s, chair);
                    s.painter().restore();
                }
                if (ends) {
                    for (const double sideSign : {-1.0, 1.0}) {
                        s.painter().save();
                        // The end chairs turn -90 and 90 degrees and sit half a chair in from each
                        // outer edge, their backs facing outward.
                        s.painter().translate(sideSign < 0 ? chair / 2 : 2 * gapX + length - chair / 2, top + depth / 2);
                        s.painter().rotate(sideSign < 0 ? -90 : 90);
                        Chair(s, chair);
                        s.painter().restore();
                    }
                }
                s.outline();
                // The table is drawn after the chairs with a white brush, so it covers the parts
                // of the chairs under its top. The brush is cleared again for the inner rim.
                s.painter().setBrush(Qt::white);
                s.painter().drawRect(QRectF(gapX, top, length, depth));
                s.painter().setBrush(Qt::NoBrush);
                s.detail();
                s.rect(gapX + 6, top + 6, length - 12, depth - 12);
            }};
}

Figure RoundTableFigure(int variant)
{
    const double radius = 45 + 8 * (variant % 3);
    // Even variants have 4 chairs and odd ones 6, spaced evenly from 45 degrees.
    const int chairs = 4 + 2 * (variant % 2);
    const double chair = 40;
    const double reach = radius + chair / 2 + 2;
    // Example, variant 0: radius 45, reach 45 + 20 + 2 = 67, half 67 + 20 + 4 = 91, so the figure
    // is 182 square.
    const double half = reach + chair / 2 + 4;
    return {2 * half, 2 * half, [=](Sketch& s) {
                for (int i = 0; i < chairs; ++i) {
                    const double angle = 360.0 * i / chairs + 45;
                    s.painter().save();
                    s.painter().translate(half, half);
                    s.painter().rotate(angle);
                    // After the rotation, moving by -reach puts the chair outside the table edge
                    // with its back, on the -y side, facing outward.
                    s.painter().translate(0, -reach);
                    Chair(s, chair);
                    s.painter().restore();
                }
                s.outline();
                s.painter().setBrush(Qt::white);
                s.circle(half, half, radius);
                s.painter().setBrush(Qt::NoBrush);
                s.detail();
                s.circle(half, half, radius - 6);
                s.accent();
                s.circle(half, half, radius * 0.25);
            }};
}

// A wall opening of `width` with jambs of 30 on each side; the wall runs from y = 0 to 24.
void Jambs(Sketch& s, double width)
{
    s.outline();
    s.rect(0, 0, 30, 24);
    s.rect(30 + width, 0, 30, 24);
    s.detail();
    // A diagonal in each jamb hatches the wall section.
    s.line(4, 0, 26, 24);
    s.line(34 + width, 0, 56 + width, 24);
}

Figure DoorFigure(int variant)
{
    const double width = 80 + 10 * (variant % 3);
    const bool right = variant % 2 == 1;
    return {width + 60, width + 24, [=](Sketch& s) {
                // The wall lies from y = width down to width + 24, and the open leaf stands above
                // it. Odd variants hinge on the right.
                s.painter().translate(0, width);
                Jambs(s, width);
                const double hinge = right ? 30 + width : 30;
                s.outline();
                s.rect(right ? hinge - 4 : hinge, -width, 4, width);
                s.accent();
                // The right-hinged arc runs from 12 to 9 o'clock, from the top of the open leaf to
                // the far jamb. The left-hinged arc runs from 3 to 12 o'clock.
                if (right)
                    s.arc(hinge, 0, width, 90, 90);
                else
                    s.arc(hinge, 0, width, 0, 90);
            }};
}

Figure DoubleDoorFigure(int variant)
{
    const double leaf = 60 + 10 * (variant % 3);
    // Two leaves meet in the middle, each hinged at its own jamb, with mirrored swings.
    const double width = 2 * leaf;
    return {width + 60, leaf + 24, [=](Sketch& s) {
                s.painter().translate(0, leaf);
                Jambs(s, width);
                s.outline();
                s.rect(30, -leaf, 4, leaf);
                s.rect(30 + width - 4, -leaf, 4, leaf);
                s.accent();
                s.arc(30, 0, leaf, 0, 90);
                s.arc(30 + width, 0, leaf, 90, 90);
            }};
}

Figure SlidingDoorFigure(int variant)
{
    const double width = 140 + 20 * (variant % 3);
    return {width + 60, 40, [=](Sketch& s) {
                // The wall moves down 8. The two panels overlap by 12 at the middle and sit at
                // different depths, and the arrows below show them parting.
                s.painter().translate(0, 8);
                Jambs(s, width);
                s.outline();
                s.rect(30, 6, width / 2 + 6, 5);
                s.rect(30 + width / 2 - 6, 13, width / 2 + 6, 5);
                s.accent();
                const double y = 30;
                s.line(30 + width * 0.2, y, 30 + width * 0.4, y);
                s.line(30 + width * 0.4, y, 30 + width * 0.4 - 5, y - 3);
                s.line(30 + width * 0.4, y, 30 + width * 0.4 - 5, y + 3);
                s.line(30 + width * 0.6, y, 30 + width * 0.8, y);
                s.line(30 + width * 0.6, y, 30 + width * 0.6 + 5, y - 3);
                s.line(30 + width * 0.6, y, 30 + width * 0.6 + 5, y + 3);
            }};
}

Figure WindowFigure(int variant)
{
    const double width = 90 + 30 * (variant % 4);
    return {width + 60, 24, [=](Sketch& s) {
                Jambs(s, width);
                s.outline();
                s.line(30, 0, 30 + width, 0);
                s.line(30, 24, 30 + width, 24);
                s.accent();
                s.line(30, 10, 30 + width, 10);
                s.line(30, 14, 30 + width, 14);
                // Odd variants add a mullion across the glass lines at the middle.
                if (variant % 2 == 1)
                    s.line(30 + width / 2, 10, 30 + width / 2, 14);
            }};
}

Figure ToiletFigure(int variant)
{
    const double width = 38 + 3 * (variant % 3);
    const double length = 68 + 4 * (variant % 2);
    return {width, length, [=](Sketch& s) {
                s.outline();
                s.rrect(0, 0, width, 18, 3);
                // The cistern is 18 deep at the top, and the bowl ellipse fills the rest of the
                // length.
                const double bowlY = 18 + (length - 18) / 2;
                s.ellipse(width / 2, bowlY, width / 2 - 1, (length - 18) / 2);
                s.detail();
                s.ellipse(width / 2, bowlY + 2, width / 2 - 6, (length - 18) / 2 - 7);
                s.line(width / 2 - 8, 18, width / 2 - 8, 22);
                s.line(width / 2 + 8, 18, width / 2 + 8, 22);
                s.accent();
                s.circle(width / 2, 9, 3);
            }};
}

Figure WashbasinFigure(int variant)
{
    const double width = 55 + 10 * (variant % 4);
    const double depth = 46;
    return {width, depth, [=](Sketch& s) {
                s.outline();
                s.rrect(0, 0, width, depth, 4);
                s.detail();
                // Even variants have an oval bowl and odd ones a rounded rectangle.
                if (variant % 2 == 0)
                    s.ellipse(width / 2, depth / 2 + 3, width / 2 - 10, depth / 2 - 9);
                else
                    s.rrect(10, 12, width - 20, depth - 18, 8);
                s.accent();
                s.circle(width / 2, 6, 2.5);
                s.line(width / 2, 6, width / 2, 15);
                s.circle(width / 2, depth / 2 + 5, 2);
            }};
}

Figure BathtubFigure(int variant)
{
    const double length = 150 + 10 * (variant % 4);
    const double width = 72 + 4 * (variant % 2);
    return {length, width, [=](Sketch& s) {
                s.outline();
                s.rrect(0, 0, length, width, 6);
                s.detail();
                // The inner rim's corner radius is 30% of the tub's width.
                s.rrect(8, 8, length - 16, width - 16, width * 0.3);
                s.accent();
                s.circle(length - 22, width / 2, 3);
                s.circle(length - 5, width / 2 - 8, 2);
                s.circle(length - 5, width / 2 + 8, 2);
            }};
}

Figure ShowerFigure(int variant)
{
    const double size = 90 + 10 * (variant % 2);
    return {size, size, [=](Sketch& s) {
                s.outline();
                s.rect(0, 0, size, size);
                s.detail();
                s.rect(5, 5, size - 10, size - 10);
                s.line(5, 5, size - 5, size - 5);
                s.line(size - 5, 5, 5, size - 5);
                s.outline();
                s.circle(size / 2, size / 2, 4);
                s.accent(true);
                // The dashed arc is centred on the bottom-left inner corner with radius size - 10,
                // so it joins the top-left and bottom-right inner corners.
                s.arc(5, size - 5, size - 10, 0, 90);
            }};
}

Figure KitchenSinkFigure(int variant)
{
    const double width = 80 + 20 * (variant % 3);
    const double depth = 55;
    const bool twin = variant % 2 == 0;
    return {width, depth, [=](Sketch& s) {
                s.outline();
                s.rect(0, 0, width, depth);
                s.detail();
                if (twin) {
                    // Example, variant 0 (twin, width 80): each bowl is (80 - 30) / 2 = 25 wide,
                    // with 10 at the outer edges and between the bowls.
                    const double bowl = (width - 30) / 2;
                    s.rrect(10, 12, bowl, depth - 20, 5);
                    s.rrect(20 + bowl, 12, bowl, depth - 20, 5);
                    s.accent();
                    s.circle(10 + bowl / 2, 12 + (depth - 20) / 2, 2.5);
                    s.circle(20 + bowl * 1.5, 12 + (depth - 20) / 2, 2.5);
                } else {
                    const double bowl = width * 0.45;
                    s.rrect(10, 12, bowl, depth - 20, 5);
                    // Single-bowl sinks draw drainer ribs 6 apart, from the bowl to 8 short of the
                    // right edge.
                    for (double x = 20 + bowl; x < width - 8; x += 6)
                        s.line(x, 14, x, depth - 10);
                    s.accent();
                    s.circle(10 + bowl / 2, 12 + (depth - 20) / 2, 2.5);
                }
                s.circle(width / 2, 6, 2.5);
            }};
}

Figure StoveFigure(int variant)
{
    const double width = 60 + 15 * (variant % 3);
    const double depth = 55;
    return {width, depth, [=](Sketch& s) {
                s.outline();
                s.rect(0, 0, width, depth);
                s.detail();
                s.line(0, depth - 9, width, depth - 9);
                const double cx[2] = {width * 0.28, width * 0.72};
                const double cy[2] = {depth * 0.28, depth * 0.62};
                for (int i = 0; i < 4; ++i) {
                    // Burners 0 and 3, a diagonal pair, have radius 10, and the other two 8. i % 2
                    // picks the column and i / 2 the row.
                    const double r = (i % 3 == 0) ? 10 : 8;
                    s.outline();
                    s.circle(cx[i % 2], cy[i / 2], r);
                    s.accent();
                    s.circle(cx[i % 2], cy[i / 2], r * 0.45);
                }
                s.detail();
                // Four knobs sit at fifths of the width on the strip along the front.
                for (int i = 0; i < 4; ++i)
                    s.circle(width * (i + 1) / 5, depth - 4.5, 2);
            }};
}

Figure FridgeFigure(int variant)
{
    const double width = 60 + 15 * (variant % 3);
    const double depth = 65;
    // The height adds 0.7 of the width below the fridge for the door's swing, and the width adds
    // 4.
    return {width + 4, depth + width * 0.7, [=](Sketch& s) {
                s.outline();
                s.rect(0, 0, width, depth);
                s.detail();
                s.rect(4, 4, width - 8, depth - 14);
                s.line(0, depth - 6, width, depth - 6);
                if (variant % 2 == 1)
                    s.line(width / 2, depth - 6, width / 2, depth);
                s.accent(true);
                // The arc is centred on the bottom-right corner and runs from 9 to 6 o'clock,
                // filling the extra height.
                s.arc(width, depth, width * 0.7, 180, 90);
            }};
}

Figure OfficeChairFigure(int variant)
{
    const double radius = 30 + 2 * (variant % 3);
    return {2 * radius, 2 * radius, [=](Sketch& s) {
                s.detail();
                for (int i = 0; i < 5; ++i) {
                    // The five legs are 72 degrees apart, starting at 90 degrees, which points
                    // along +y, away from the back at -y.
                    const double angle = (90 + 72.0 * i) * std::numbers::pi / 180;
                    const double x = radius + std::cos(angle) * (radius - 3);
                    const double y = radius + std::sin(angle) * (radius - 3);
                    s.line(radius, radius, x, y);
                    s.circle(x, y, 2.5);
                }
                s.outline();
                // The white seat covers the inner ends of the legs.
                s.painter().setBrush(Qt::white);
                s.rrect(radius - 22, radius - 18, 44, 40, 10);
                s.painter().setBrush(Qt::NoBrush);
                s.rrect(radius - 24, radius - 26, 48, 10, 5);
                s.detail();
                s.line(radius - 22, radius - 8, radius - 22, radius + 16);
                s.line(radius + 22, radius - 8, radius + 22, radius + 16);
            }};
}

Figure DeskFigure(int variant)
{
    const double width = 120 + 20 * (variant % 3);
    const double depth = 60 + 10 * (variant % 2);
    return {width, depth + 46, [=](Sketch& s) {
                s.painter().save();
                // The chair is drawn through OfficeChairFigure at the same variant and shifted so
                // it straddles the desk's front edge. The desk, drawn afterwards with a white
                // brush, covers the part underneath it.
                s.painter().translate(width / 2 - 30, depth - 14);
                OfficeChairFigure(variant).draw(s);
                s.painter().restore();
                s.outline();
                s.painter().setBrush(Qt::white);
                s.rect(0, 0, width, depth);
                s.painter().setBrush(Qt::NoBrush);
                s.detail();
                s.rrect(width / 2 - 28, 8, 56, 6, 2);
                s.rect(width / 2 - 6, 14, 12, 5);
                s.rect(width / 2 - 24, depth - 24, 48, 14);
                s.accent();
                s.rrect(width / 2 + 32, depth - 22, 8, 12, 4);
                // Even variants add a drawer block 44 wide at the right end.
                if (variant % 2 == 0)
                    s.rect(width - 44, 0, 44, depth);
            }};
}

Figure BookshelfFigure(int variant)
{
    const double width = 80 + 30 * (variant % 5);
    const double depth = 32;
    return {width, depth, [=](Sketch& s) {
                s.outline();
                s.rect(0, 0, width, depth);
                // Each bay is about 40 wide, and there is always at least 1.
                const int bays = std::max(1, static_cast<int>(width / 40));
                for (int i = 1; i < bays; ++i)
                    s.line(width * i / bays, 0, width * i / bays, depth);
                s.detail();
                // The seed comes only from the variant. Each step of the linear congruential
                // update picks a book thickness of 3 to 6 and a height of 18 to 26, so one variant
                // always gives the same shelf.
                unsigned seed = static_cast<unsigned>(variant) * 2654435761u + 12345u;
                for (int bay = 0; bay < bays; ++bay) {
                    double x = width * bay / bays + 3;
                    const double end = width * (bay + 1) / bays - 3;
                    while (true) {
                        seed = seed * 1103515245u + 12345u;
                        const double book = 3 + (seed >> 16) % 4;
                        const double height = 18 + (seed >> 20) % 9;
                        // The first book that would pass the bay's end closes the bay. Books stand
                        // 0.8 apart.
                        if (x + book > end)
                            break;
                        s.rect(x, depth - 3 - height, book, height);
                        x += book + 0.8;
                    }
                }
            }};
}

Figure PlantFigure(int variant)
{
    const double radius = 26 + 4 * (variant % 3);
    const int leaves = 7 + variant % 4;
    return {2 * radius, 2 * radius, [=](Sketch& s) {
                s.outline();
                s.circle(radius, radius, radius * 0.42);
                s.accent();
                for (int i = 0; i < leaves; ++i) {
                    s.painter().save();
                    s.painter().translate(radius, radius);
                    // The leaves are spread evenly, with the whole set turned 10 degrees more for
                    // each step of variant.
                    s.painter().rotate(360.0 * i / leaves + 10 * variant);
                    QPainterPath leaf;
                    leaf.moveTo(0, 0);
                    // Each leaf is two quadratic curves from the centre out to a tip at radius - 1
                    // and back, bulging 35% of the radius to either side.
                    leaf.quadTo(radius * 0.35, -radius * 0.55, 0, -radius + 1);
                    leaf.quadTo(-radius * 0.35, -radius * 0.55, 0, 0);
                    s.path(leaf);
                    s.painter().restore();
                }
                s.detail();
                s.circle(radius, radius, 3);
            }};
}

Figure FigureFor(Shape shape, int variant)
{
    switch (shape) {
    case Shape::Sofa:
        // A sofa has 2 to 4 seats, chosen by variant % 3. An armchair is a one-seat sofa with the
        // same proportions.
        return SofaFigure(2 + variant % 3, variant);
    case Shape::Armchair:
        return SofaFigure(1, variant);
    case Shape::CoffeeTable:
        return CoffeeTableFigure(variant);
    case Shape::TvCabinet:
        return TvCabinetFigure(variant);
    case Shape::Bed:
        return BedFigure(variant);
    case Shape::Wardrobe:
        return WardrobeFigure(variant);
    case Shape::Nightstand:
        return NightstandFigure(variant);
    case Shape::DiningTable:
        return DiningTableFigure(variant);
    case Shape::RoundTable:
        return RoundTableFigure(variant);
    case Shape::Door:
        return DoorFigure(variant);
    case Shape::DoubleDoor:
        return DoubleDoorFigure(variant);
    case Shape::SlidingDoor:
        return SlidingDoorFigure(variant);
    case Shape::Window:
        return WindowFigure(variant);
    case Shape::Toilet:
        return ToiletFigure(variant);
    case Shape::Washbasin:
        return WashbasinFigure(variant);
    case Shape::Bathtub:
        return BathtubFigure(variant);
    case Shape::Shower:
        return ShowerFigure(variant);
    case Shape::KitchenSink:
        return KitchenSinkFigure(variant);
    case Shape::Stove:
        return StoveFigure(variant);
    case Shape::Fridge:
        return FridgeFigure(variant);
    case Shape::Desk:
        return DeskFigure(variant);
    case Shape::OfficeChair:
        return OfficeChairFigure(variant);
    case Shape::Bookshelf:
        return BookshelfFigure(variant);
    case Shape::Plant:
        return PlantFigure(variant);
    }
    // This line is reached only for a value outside the listed shapes, which is then drawn as a
    // plant.
    return PlantFigure(variant);
}

// Scales and centres the figure into `area` of the painter.
void Place(QPainter& painter, const Figure& figure, const QRectF& area)
{
    // The scale comes from the tighter dimension. Example: a 218 by 88 sofa in an 80 by 80 area
    // gets min(0.367, 0.909) = 0.367, so it is 80 wide and about 32 tall, centred vertically.
    const double scale = std::min(area.width() / figure.width, area.height() / figure.height);
    painter.translate(area.center().x() - figure.width * scale / 2, area.center().y() - figure.height * scale / 2);
    painter.scale(scale, scale);
}

}  // namespace

QImage DrawBlock(Shape shape, int variant, QSize size)
{
    // The image has no alpha and starts white, the background for every block.
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const Figure figure = FigureFor(shape, variant);
    // The margin is 10% of the shorter side; a 100 by 60 image gets a margin of 6 on every side.
    const double margin = std::min(size.width(), size.height()) * 0.1;
    Place(painter, figure, QRectF(margin, margin, size.width() - 2 * margin, size.height() - 2 * margin));
    // The block pens are black outline, grey detail and blue accent, all at weight 1.
    Sketch sketch(painter, QColor(0, 0, 0), QColor(102, 102, 102), QColor(0, 102, 204));
    figure.draw(sketch);
    return image;
}

QImage DrawAd(Shape shape, QColor colour, QSize size)
{
    // No fill is needed, because the gradient below covers the whole image.
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fill(0, 0, size.width(), size.height());
    // The gradient runs from a lighter tint at the top-left to a darker one at the bottom-right.
    fill.setColorAt(0, colour.lighter(130));
    fill.setColorAt(1, colour.darker(115));
    painter.fillRect(image.rect(), fill);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 40));
    // Two translucent white circles, sized by the height, decorate the lower-left and upper-right
    // corners.
    painter.drawEllipse(QPointF(size.width() * 0.15, size.height() * 0.85), size.height() * 0.55, size.height() * 0.55);
    painter.drawEllipse(QPointF(size.width() * 0.95, size.height() * 0.1), size.height() * 0.35, size.height() * 0.35);
    // A soft light patch behind the block lifts it off the panel.
    const QRectF stage(size.width() * 0.24, size.height() * 0.1, size.width() * 0.7, size.height() * 0.8);
    // The stage covers 24% to 94% across and 10% to 90% down, and the glow fades from its centre
    // to clear.
    QRadialGradient glow(stage.center(), stage.width() * 0.55);
    glow.setColorAt(0, QColor(255, 255, 255, 70));
    glow.setColorAt(1, QColor(255, 255, 255, 0));
    painter.setBrush(glow);
    painter.drawEllipse(stage.center(), stage.width() * 0.55, stage.height() * 0.6);
    // The variant is fixed at 1, so each shape has a single ad drawing.
    const Figure figure = FigureFor(shape, 1);
    Place(painter, figure, stage.adjusted(stage.width() * 0.06, stage.height() * 0.08, -stage.width() * 0.06, -stage.height() * 0.08));
    // The tile shows the picture at about a third of its size; lines three times as bold stay crisp there.
    const double weight = std::max(1.0, size.height() / 80.0);
    // Example: a height of 240 gives weight 3, and anything 80 or less keeps weight 1. The pens
    // are white, translucent white and a pale accent, to stand out on the coloured background.
    Sketch sketch(painter, Qt::white, QColor(255, 255, 255, 215), QColor(255, 236, 170), weight);
    figure.draw(sketch);
    return image;
}

}  // namespace blockdock::server
