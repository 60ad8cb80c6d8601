// Draws every picture the program ships: the four skin sheets, the default thumbnails, the
// scroll-bar pieces and the window icon. The pictures are vector drawings, so each scale is
// drawn afresh rather than resized.
//
//   blockdock_draw_pictures DIR          writes the pictures into DIR (skin/ and bitmaps/)
//   blockdock_draw_pictures --check DIR  exits 1 when a picture in DIR differs from the drawing
//                                        by more than the raster engine's rounding

#include "PixelDifference.h"

#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTextStream>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace {

// The palette shared by the pictures; kThumb is used only for the scroll-bar thumb pieces.
const QColor kBlue(41, 117, 230);
const QColor kBlueDark(1, 106, 195);
const QColor kBlueSoft(176, 204, 245);
const QColor kBlueFaint(232, 240, 253);
const QColor kGrey(102, 102, 102);
const QColor kGreyLight(183, 183, 183);
const QColor kRed(229, 77, 66);
const QColor kWhite(255, 255, 255);
const QColor kThumb(199, 200, 205);

using Draw = std::function<void(QPainter&)>;

QPen Stroke(const QColor& colour, double width)
{
    return QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// Line sets only the pen, and Disc sets no pen and a fill brush. Later calls inherit whatever
// these leave behind: in PictureShare, the white star after the badge Disc is filled with no
// outline.
void Line(QPainter& p, const QColor& colour, double width, QPointF a, QPointF b)
{
    p.setPen(Stroke(colour, width));
    p.drawLine(a, b);
}

void Disc(QPainter& p, const QColor& colour, QPointF centre, double radius)
{
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(centre, radius, radius);
}

// Ten points, 36 degrees apart, alternate between the outer and inner radius. They start at −π/2,
// which points up because y grows downward. For centre (35, 39.5) and outer 8.5, point 0 is the
// top tip (35, 31).
QPainterPath Star(QPointF centre, double outer, double inner)
{
    QPainterPath path;
    for (int i = 0; i < 10; ++i) {
        const double r = i % 2 ? inner : outer;
        const double a = -M_PI / 2 + i * M_PI / 5;
        const QPointF point(centre.x() + r * std::cos(a), centre.y() + r * std::sin(a));
        if (i == 0)
            path.moveTo(point);
        else
            path.lineTo(point);
    }
    path.closeSubpath();
    return path;
}

// A folder with its tab on the upper left, in the box (x, y, w, h).
QPainterPath Folder(double x, double y, double w, double h, double radius)
{
    // The left part of the top edge runs at y up to 0.36·w, then slants down to y + tab at 0.46·w.
    // With Folder(15, 19, 40, 32, 3), tab is 7.04, so the tab top spans x 15–29.4 and the body top
    // sits at y 26.04.
    const double tab = h * 0.22;
    QPainterPath path;
    path.moveTo(x, y + radius);
    path.quadTo(x, y, x + radius, y);
    path.lineTo(x + w * 0.36, y);
    path.lineTo(x + w * 0.46, y + tab);
    path.lineTo(x + w - radius, y + tab);
    path.quadTo(x + w, y + tab, x + w, y + tab + radius);
    path.lineTo(x + w, y + h - radius);
    path.quadTo(x + w, y + h, x + w - radius, y + h);
    path.lineTo(x + radius, y + h);
    path.quadTo(x, y + h, x, y + h - radius);
    path.closeSubpath();
    return path;
}

// A cloud resting on the line y = base, centred on cx, w wide.
QPainterPath Cloud(double cx, double base, double w)
{
    // Every offset is a multiple of u = w/40, so the cloud scales with w. With w = 46, u is 1.15
    // and the flat base is 38u = 43.7 wide.
    const double u = w / 40.0;
    QPainterPath path;
    path.addEllipse(QPointF(cx - 11 * u, base - 8 * u), 8 * u, 8 * u);
    path.addEllipse(QPointF(cx + 1 * u, base - 14 * u), 12 * u, 12 * u);
    path.addEllipse(QPointF(cx + 12 * u, base - 8 * u), 8 * u, 8 * u);
    path.addRoundedRect(QRectF(cx - 19 * u, base - 12 * u, 38 * u, 12 * u), 6 * u, 6 * u);
    // Winding fill plus simplified() merge the overlapping circles and the rect into one outline,
    // so a stroked cloud shows only its outer edge and none of the inner arcs.
    path.setFillRule(Qt::WindingFill);
    return path.simplified();
}

// An arrow head pointing along angle (radians) with its tip at tip.
QPainterPath ArrowHead(QPointF tip, double angle, double size)
{
    // back lies size behind the tip along the angle, and side is the perpendicular half-base of
    // 0.6·size. For tip (37.5, 25), angle −π/2 and size 8, back is (37.5, 33) and the base corners
    // are (32.7, 33) and (42.3, 33).
    const QPointF back(tip.x() - size * std::cos(angle), tip.y() - size * std::sin(angle));
    const QPointF side(size * 0.6 * std::sin(angle), -size * 0.6 * std::cos(angle));
    QPainterPath path;
    path.moveTo(tip);
    path.lineTo(back + side);
    path.lineTo(back - side);
    path.closeSubpath();
    return path;
}

// An isometric cube whose top face is centred on c; edge is half the top face's width.
void Cube(QPainter& p, QPointF c, double edge, const QColor& top, const QColor& left, const QColor& right,
    const QPen& outline)
{
    // The top face is a diamond 2·edge wide and 2·h tall, and the side faces hang depth below it.
    // With edge 11, h is 6.38 and depth 12.65.
    const double h = edge * 0.58;
    const double depth = edge * 1.15;
    const QPointF n(c.x(), c.y() - h), e(c.x() + edge, c.y()), s(c.x(), c.y() + h), w(c.x() - edge, c.y());
    const QPointF down(0, depth);
    p.setPen(outline);
    p.setBrush(left);
    p.drawPolygon(QPolygonF({w, s, s + down, w + down}));
    p.setBrush(right);
    p.drawPolygon(QPolygonF({s, e, e + down, s + down}));
    p.setBrush(top);
    // The top face is drawn last, so its outline lies over the edges it shares with both side
    // faces.
    p.drawPolygon(QPolygonF({n, e, s, w}));
}

// ---- placeholders, 70 units (the share picture 75), each on a faint disc -------------------------

void Backdrop(QPainter& p, double n)
{
    // A 3-unit margin is kept inside the cell: for n = 70 the disc has radius 32 about (35, 35).
    Disc(p, kBlueFaint, QPointF(n / 2, n / 2), n / 2 - 3);
}

void PlaceholderRecent(QPainter& p)
{
    Backdrop(p, 70);
    p.setPen(Stroke(kBlue, 3));
    p.setBrush(kWhite);
    p.drawEllipse(QPointF(35, 35), 18, 18);
    // i takes 0, 3, 6 and 9 of twelve clock positions, so ticks go at angles 0°, 90°, 180° and
    // 270° (3, 6, 9 and 12 o'clock on screen), each from radius 13 to 15.
    for (int i = 0; i < 12; i += 3) {
        const double a = i * M_PI / 6;
        Line(p, kBlueSoft, 2, QPointF(35 + 13 * std::cos(a), 35 + 13 * std::sin(a)),
            QPointF(35 + 15 * std::cos(a), 35 + 15 * std::sin(a)));
    }
    Line(p, kBlue, 3, QPointF(35, 35), QPointF(35, 24));
    Line(p, kBlue, 3, QPointF(35, 35), QPointF(43, 39));
    Disc(p, kBlue, QPointF(35, 35), 2.5);
}

void PlaceholderFavourites(QPainter& p)
{
    Backdrop(p, 70);
    p.setPen(Qt::NoPen);
    p.setBrush(kBlueSoft);
    // The pale folder is the back. The blue rect from y 27 covers its body just below the 26.04
    // step, leaving the tab and a thin strip showing above.
    p.drawPath(Folder(15, 19, 40, 32, 3));
    p.setBrush(kBlue);
    p.drawRoundedRect(QRectF(15, 27, 40, 24), 3, 3);
    p.setBrush(kWhite);
    p.drawPath(Star(QPointF(35, 39.5), 8.5, 3.8));
}

void PlaceholderSearch(QPainter& p)
{
    Backdrop(p, 70);
    // The handle goes first, so the white-filled lens drawn after covers its round-capped inner
    // end.
    Line(p, kBlueDark, 6, QPointF(41, 41), QPointF(50, 50));
    p.setPen(Stroke(kBlue, 4));
    p.setBrush(kWhite);
    p.drawEllipse(QPointF(31, 31), 12, 12);
    p.setPen(Stroke(kBlueSoft, 2.5));
    p.setBrush(Qt::NoBrush);
    // Qt arc angles are sixteenths of a degree, counter-clockwise from 3 o'clock: 100° to 170°
    // puts a glint on the lens's upper left.
    p.drawArc(QRectF(24, 24, 14, 14), 100 * 16, 70 * 16);
}

void PlaceholderNoBlocks(QPainter& p)
{
    Backdrop(p, 70);
    QPen dashed(kBlue, 2, Qt::DashLine, Qt::RoundCap, Qt::RoundJoin);
    // Qt dash lengths are multiples of the pen width, so {2, 2} at width 2 gives 4-unit dashes and
    // 4-unit gaps.
    dashed.setDashPattern({2.0, 2.0});
    // With edge 15, the top diamond spans x 20–50, and the sides reach down to about y 26.5 + 8.7
    // + 17.25 = 52.45. That leaves the lower right for the badge.
    Cube(p, QPointF(35, 26.5), 15, kWhite, kBlueFaint, kWhite, dashed);
    // A small plus badge: blocks go here once the library is downloaded.
    Disc(p, kBlue, QPointF(49, 49), 7);
    Line(p, kWhite, 2, QPointF(45.5, 49), QPointF(52.5, 49));
    Line(p, kWhite, 2, QPointF(49, 45.5), QPointF(49, 52.5));
}

void PictureShare(QPainter& p)
{
    Backdrop(p, 75);
    p.setPen(Stroke(kBlue, 3));
    p.setBrush(kWhite);
    p.drawPath(Cloud(37.5, 50, 46));
    Line(p, kBlue, 3.5, QPointF(37.5, 45), QPointF(37.5, 30));
    p.setPen(Stroke(kBlue, 2));
    p.setBrush(kBlue);
    // The head's base sits at y 33, below the shaft's top end at 30, so the shaft ends hidden
    // inside the head.
    p.drawPath(ArrowHead(QPointF(37.5, 25), -M_PI / 2, 8));
    Disc(p, kBlue, QPointF(57, 53), 8);
    p.setBrush(kWhite);
    p.drawPath(Star(QPointF(57, 53.5), 5.2, 2.3));
}

void PlaceholderFailure(QPainter& p)
{
    Backdrop(p, 70);
    p.setPen(Stroke(kBlueSoft, 3));
    p.setBrush(kWhite);
    p.drawPath(Cloud(33, 46, 42));
    Line(p, kBlueSoft, 3, QPointF(22, 22), QPointF(46, 46));
    // The white disc of radius 10 under the red one of 8.5 leaves a 1.5-unit ring that separates
    // the badge from the cloud and the slash.
    Disc(p, kWhite, QPointF(48, 47), 10);
    Disc(p, kRed, QPointF(48, 47), 8.5);
    Line(p, kWhite, 2.5, QPointF(48, 42.5), QPointF(48, 47.5));
    Disc(p, kWhite, QPointF(48, 51.5), 1.4);
}

void PlaceholderLoading(QPainter& p)
{
    Backdrop(p, 70);
    // Eight dots go round from the top in 45° steps, clockwise on screen. Alpha rises from 0.25 to
    // 1.0 and radius from 2.2 to 4.3 with i, so the strongest dot (i = 7, angle 5π/4) sits upper
    // left.
    for (int i = 0; i < 8; ++i) {
        const double a = -M_PI / 2 + i * M_PI / 4;
        QColor c = kBlue;
        c.setAlphaF(0.25 + 0.75 * i / 7.0);
        Disc(p, c, QPointF(35 + 14 * std::cos(a), 35 + 14 * std::sin(a)), 2.2 + 0.3 * i);
    }
}

void PlaceholderDiffers(QPainter& p)
{
    Backdrop(p, 70);
    p.setPen(Stroke(kBlue, 2.5));
    p.setBrush(kWhite);
    p.drawPath(Cloud(35, 41, 24));
    p.setBrush(Qt::NoBrush);
    const QRectF ring(15, 15, 40, 40);
    p.setPen(Stroke(kBlue, 3));
    // Two 130° arcs from 30° and from 210° leave 50° gaps, 160°–210° and 340°–30°. The arrow heads
    // sit at the arcs' ends at 160° and 340°.
    p.drawArc(ring, 30 * 16, 130 * 16);
    p.drawArc(ring, 210 * 16, 130 * 16);
    p.setPen(Stroke(kBlue, 1.5));
    p.setBrush(kBlue);
    // Negating the angle turns Qt's counter-clockwise degrees into screen coordinates on the
    // ring's radius 20. For example, at(160) is about (16.2, 28.2).
    const auto at = [](double degrees) {
        const double a = -degrees * M_PI / 180;
        return QPointF(35 + 20 * std::cos(a), 35 + 20 * std::sin(a));
    };
    // The small offsets and the 0.35-radian tilt set each head roughly along its arc as it leaves
    // the gap.
    p.drawPath(ArrowHead(at(160) + QPointF(-0.5, 3), M_PI / 2 + 0.35, 6.5));
    p.drawPath(ArrowHead(at(340) + QPointF(0.5, -3), -M_PI / 2 + 0.35, 6.5));
}

// ---- 14-unit marks and icons; pairs are (normal, alternate) -------------------------------------

void ClearMark(QPainter& p, const QColor& fill)
{
    Disc(p, fill, QPointF(7, 7), 6);
    Line(p, kWhite, 1.5, QPointF(4.9, 4.9), QPointF(9.1, 9.1));
    Line(p, kWhite, 1.5, QPointF(9.1, 4.9), QPointF(4.9, 9.1));
}

void Magnifier(QPainter& p)
{
    Line(p, kBlue, 2.2, QPointF(9, 9), QPointF(12.3, 12.3));
    p.setPen(Stroke(kBlue, 1.6));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(6, 6), 4.2, 4.2);
}

void AddBlock(QPainter& p, const QColor& c)
{
    p.setPen(Stroke(c, 1.4));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(1.7, 1.7, 10.6, 10.6), 2, 2);
    Line(p, c, 1.4, QPointF(7, 4.6), QPointF(7, 9.4));
    Line(p, c, 1.4, QPointF(4.6, 7), QPointF(9.4, 7));
}

void NewFolder(QPainter& p, const QColor& c)
{
    p.setPen(Stroke(c, 1.3));
    p.setBrush(Qt::NoBrush);
    p.drawPath(Folder(1.2, 2.2, 11.6, 9.8, 1.2));
    Line(p, c, 1.3, QPointF(7, 5.9), QPointF(7, 9.9));
    Line(p, c, 1.3, QPointF(5, 7.9), QPointF(9, 7.9));
}

void Delete(QPainter& p, const QColor& c)
{
    Line(p, c, 1.3, QPointF(1.8, 3.4), QPointF(12.2, 3.4));
    Line(p, c, 1.3, QPointF(5.4, 1.6), QPointF(8.6, 1.6));
    p.setPen(Stroke(c, 1.3));
    p.setBrush(Qt::NoBrush);
    QPainterPath can;
    can.moveTo(3.2, 3.6);
    can.lineTo(3.9, 12.4);
    can.lineTo(10.1, 12.4);
    can.lineTo(10.8, 3.6);
    p.drawPath(can);
    Line(p, c, 1.1, QPointF(5.9, 6), QPointF(5.9, 10));
    Line(p, c, 1.1, QPointF(8.1, 6), QPointF(8.1, 10));
}

void Share(QPainter& p, const QColor& c)
{
    p.setPen(Stroke(c, 1.3));
    p.setBrush(Qt::NoBrush);
    QPainterPath box;
    box.moveTo(5, 4.5);
    box.lineTo(2, 4.5);
    box.lineTo(2, 12.2);
    box.lineTo(12, 12.2);
    box.lineTo(12, 8.5);
    p.drawPath(box);
    QPainterPath arrow;
    arrow.moveTo(5.8, 9.4);
    arrow.quadTo(6.2, 4.2, 11.8, 3.6);
    p.drawPath(arrow);
    p.drawPolyline(QPolygonF({QPointF(9.6, 1.5), QPointF(12, 3.6), QPointF(9.8, 5.9)}));
}

void CheckMark(QPainter& p, const QColor& fill)
{
    Disc(p, fill, QPointF(7, 7), 6.5);
    p.setPen(Stroke(kWhite, 1.6));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(QPolygonF({QPointF(4, 7.2), QPointF(6.2, 9.3), QPointF(10.2, 5)}));
}

void FailMark(QPainter& p)
{
    Disc(p, kRed, QPointF(7, 7), 6.5);
    Line(p, kWhite, 1.7, QPointF(7, 3.7), QPointF(7, 7.9));
    Disc(p, kWhite, QPointF(7, 10.3), 1);
}

// ---- 16-unit icons; pairs are (normal, selected or hovered) --------------------------------------

void Clock(QPainter& p, const QColor& c)
{
    p.setPen(Stroke(c, 1.4));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(8, 8), 6.3, 6.3);
    p.drawPolyline(QPolygonF({QPointF(8, 4.6), QPointF(8, 8.2), QPointF(10.6, 9.8)}));
}

void StarIcon(QPainter& p, const QColor& c)
{
    p.setPen(Stroke(c, 1.3));
    p.setBrush(Qt::NoBrush);
    p.drawPath(Star(QPointF(8, 8.6), 6.6, 3));
}

void Bubble(QPainter& p, const QColor& c)
{
    QPainterPath path;
    path.addRoundedRect(QRectF(1.6, 2.2, 12.8, 9.4), 2.2, 2.2);
    QPainterPath tail;
    tail.moveTo(4.4, 11);
    tail.lineTo(4.4, 14.2);
    tail.lineTo(8, 11);
    path = path.united(tail);
    p.setPen(Stroke(c, 1.3));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
    for (double x : {5.2, 8.0, 10.8})
        Disc(p, c, QPointF(x, 6.9), 0.95);
}

// Four blocks: a library. skip leaves out the upper right one for a badge.
void Library(QPainter& p, const QColor& c, bool skip)
{
    p.setPen(Stroke(c, 1.3));
    p.setBrush(Qt::NoBrush);
    for (int i = 0; i < 4; ++i) {
        if (skip && i == 1)
            continue;
        // Cells are 5.2 square on a 6.8 pitch, with column i % 2 and row i / 2. They sit at (2,
        // 2), (8.8, 2), (2, 8.8) and (8.8, 8.8); index 1 is the upper right cell that skip drops.
        p.drawRoundedRect(QRectF(2 + (i % 2) * 6.8, 2 + (i / 2) * 6.8, 5.2, 5.2), 1.2, 1.2);
    }
}

void LibraryUpdated(QPainter& p, const QColor& c)
{
    Library(p, c, true);
    // The red dot at (11.6, 4.4) falls inside the empty upper-right cell (x 8.8–14).
    Disc(p, kRed, QPointF(11.6, 4.4), 3);
}

void LibraryNotInstalled(QPainter& p, const QColor& c)
{
    Library(p, c, true);
    Line(p, kBlue, 1.4, QPointF(11.6, 1.6), QPointF(11.6, 6.6));
    p.setPen(Stroke(kBlue, 1.4));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(QPolygonF({QPointF(9.4, 4.8), QPointF(11.6, 7), QPointF(13.8, 4.8)}));
}

void Close(QPainter& p, const QColor& c)
{
    Line(p, c, 1.4, QPointF(3.8, 3.8), QPointF(12.2, 12.2));
    Line(p, c, 1.4, QPointF(12.2, 3.8), QPointF(3.8, 12.2));
}

void CloseHovered(QPainter& p)
{
    Disc(p, kBlue, QPointF(8, 8), 7.5);
    Line(p, kWhite, 1.4, QPointF(5.2, 5.2), QPointF(10.8, 10.8));
    Line(p, kWhite, 1.4, QPointF(10.8, 5.2), QPointF(5.2, 10.8));
}

void Chart(QPainter& p, const QColor& c)
{
    Line(p, c, 1.3, QPointF(2, 13.6), QPointF(14, 13.6));
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawRoundedRect(QRectF(3.2, 8, 2.4, 4.4), 0.6, 0.6);
    p.drawRoundedRect(QRectF(6.8, 3.2, 2.4, 9.2), 0.6, 0.6);
    p.drawRoundedRect(QRectF(10.4, 5.8, 2.4, 6.6), 0.6, 0.6);
}

// Drawn on the blue button: white sliders.
void Manage(QPainter& p)
{
    for (int i = 0; i < 3; ++i) {
        // Sliders sit at y 3.5, 8 and 12.5, with the middle knob at the right. The blue core of
        // radius 0.9 inside each white knob matches the blue button behind.
        const double y = 3.5 + i * 4.5;
        Line(p, kWhite, 1.3, QPointF(2, y), QPointF(14, y));
        const double x = i == 1 ? 10.5 : 5.5;
        Disc(p, kWhite, QPointF(x, y), 2.1);
        Disc(p, kBlue, QPointF(x, y), 0.9);
    }
}

// ---- the sheet layout in sheet units -------------------------------------------------------------

struct Sprite {
    // x and y place the sprite on the sheet and n is its square side, all in sheet units before
    // scaling.
    int x, y, n;
    Draw draw;
    bool second = false;  // the right half of a pair
};

std::vector<Sprite> Twin(int x, int y, int n, Draw first, Draw second)
{
    // The twin sits directly right of the first at x + n and carries second, so Sheet places it
    // from the first cell's right edge.
    return {{x, y, n, first}, {x + n, y, n, second, true}};
}

template <typename F>
std::vector<Sprite> Pair(int x, int y, int n, F draw, const QColor& first, const QColor& second)
{
    // The lambdas copy draw and both colours by value, because the Sprites outlive this call.
    return Twin(x, y, n, [=](QPainter& p) { draw(p, first); }, [=](QPainter& p) { draw(p, second); });
}

std::vector<Sprite> SheetSprites()
{
    std::vector<Sprite> sprites = {
        {0, 0, 70, PlaceholderRecent},
        {70, 0, 70, PlaceholderFavourites},
        {140, 0, 70, PlaceholderSearch},
        {210, 0, 70, PlaceholderNoBlocks},
        {285, 0, 75, PictureShare},
        {364, 0, 70, PlaceholderFailure},
        {434, 0, 70, PlaceholderLoading},
        {552, 0, 70, PlaceholderDiffers},
        {28, 72, 14, Magnifier},
        {158, 72, 14, [](QPainter& p) { CheckMark(p, kBlue); }},
        {172, 72, 14, FailMark},
        {186, 72, 14, [](QPainter& p) { CheckMark(p, kBlueDark); }},
    };
    const auto add = [&sprites](std::vector<Sprite> pair) { sprites.insert(sprites.end(), pair.begin(), pair.end()); };
    add(Twin(0, 72, 14, [](QPainter& p) { ClearMark(p, kGreyLight); }, [](QPainter& p) { ClearMark(p, kBlue); }));
    add(Twin(160, 88, 16, [](QPainter& p) { Close(p, kGrey); }, CloseHovered));
    // Both halves of this pair are the same picture.
    add(Twin(320, 88, 16, Manage, Manage));
    // Toolbar icons: the second of the pair is the disabled look.
    add(Pair(44, 72, 14, AddBlock, kBlue, kGreyLight));
    add(Pair(72, 72, 14, NewFolder, kBlue, kGreyLight));
    add(Pair(100, 72, 14, Delete, kBlue, kGreyLight));
    add(Pair(128, 72, 14, Share, kBlue, kGreyLight));
    // Tab and title icons: the second is the selected or hovered look.
    add(Pair(0, 88, 16, Clock, kGrey, kBlue));
    add(Pair(32, 88, 16, StarIcon, kGrey, kBlue));
    add(Pair(64, 88, 16, Bubble, kGrey, kBlue));
    add(Pair(96, 88, 16, [](QPainter& p, const QColor& c) { Library(p, c, false); }, kGrey, kBlue));
    add(Pair(224, 88, 16, LibraryUpdated, kGrey, kBlue));
    add(Pair(256, 88, 16, LibraryNotInstalled, kGrey, kBlue));
    add(Pair(288, 88, 16, Chart, kGrey, kBlue));
    return sprites;
}

// The layout's extent in sheet units: the last sprite ends at 552 + 70 = 622, and the lowest row
// ends at 88 + 16 = 104.
constexpr int kSheetWidth = 624;
constexpr int kSheetHeight = 104;

int Trunc(double v)
{
    return static_cast<int>(v);
}

// Each sprite fills the cell the program copies: trunc(x·k), trunc(y·k), trunc(n·k) square. The
// second sprite of a pair is read from the first one's right edge, so pairs are placed the same way.
QImage Sheet(double k)
{
    // Rounding up makes every truncated cell fit; at k 1.5 the sheet is 936 × 156 pixels.
    QImage sheet(static_cast<int>(std::ceil(kSheetWidth * k)), static_cast<int>(std::ceil(kSheetHeight * k)),
        QImage::Format_ARGB32_Premultiplied);
    sheet.fill(Qt::transparent);
    QPainter p(&sheet);
    p.setRenderHint(QPainter::Antialiasing);
    for (const Sprite& sprite : SheetSprites()) {
        const int size = Trunc(sprite.n * k);
        // A twin starts at its partner's truncated left plus its truncated size, which can differ
        // from trunc(x·k). With k 1.5, a first cell at x 1 and n 3 spans pixels 1–5, so its twin
        // starts at 5 rather than trunc(4·1.5) = 6.
        const int left = sprite.second ? Trunc((sprite.x - sprite.n) * k) + size : Trunc(sprite.x * k);
        p.save();
        // The clip keeps antialiased edges and wide strokes from bleeding into neighbouring cells.
        p.setClipRect(QRect(left, Trunc(sprite.y * k), size, size));
        p.translate(left, Trunc(sprite.y * k));
        // Maps n design units onto the truncated pixel size. For example, the 75-unit share
        // picture at k 1.5 gets 112 pixels and a scale of about 1.493.
        p.scale(double(size) / sprite.n, double(size) / sprite.n);
        sprite.draw(p);
        // restore drops this sprite's clip, transform, pen and brush before the next one.
        p.restore();
    }
    return sheet;
}

// ---- bitmaps compiled into the program -----------------------------------------------------------

// No preview in the block file: a pale cube on a light card. Drawn in a 62 × 52 design box.
QImage Thumbnail(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(246, 247, 249));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Every size in AllPictures is 62 × 52 times 1, 1.5, 2.5 or 3.5, so this scale is the same on
    // both axes.
    p.scale(width / 62.0, height / 52.0);
    Cube(p, QPointF(31, 19.5), 11, QColor(236, 238, 242), QColor(222, 225, 231), QColor(230, 232, 237),
        QPen(QColor(190, 194, 201), 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    return image;
}

// The app icon: white blocks on a blue tile.
QImage Icon(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The 64-unit design is scaled to the requested size, for example by 0.25 for the 16-pixel
    // icon.
    p.scale(size / 64.0, size / 64.0);
    p.setPen(Qt::NoPen);
    p.setBrush(kBlue);
    p.drawRoundedRect(QRectF(2, 2, 60, 60), 13, 13);
    Cube(p, QPointF(32, 22), 17, kWhite, QColor(210, 226, 250), QColor(168, 199, 245),
        QPen(kBlue, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    return image;
}

// Scroll-bar pieces at their pixel sizes.
QImage Piece(int width, int height, const QColor& fill, int roundedEnd)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    // Flat pieces are one solid colour. Rounded ones start transparent, so the corners outside the
    // half disc stay clear.
    image.fill(roundedEnd ? QColor(Qt::transparent) : fill);
    if (roundedEnd) {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        // A half disc of radius 3: roundedEnd 1 rounds the top, -1 the bottom.
        const double centreY = roundedEnd > 0 ? height : 0;
        // The ellipse is centred on the bottom or top edge with a vertical radius equal to the
        // height, so only half of it falls inside. At 6 × 3 it is a half disc of radius 3 touching
        // the far edge.
        p.drawEllipse(QPointF(width / 2.0, centreY), width / 2.0, height);
    }
    return image;
}

struct Picture {
    QString path;
    QImage image;
};

std::vector<Picture> AllPictures()
{
    std::vector<Picture> pictures;
    // Index i writes images_(i+1) at scales[i]. The thumbnail sizes below are 62 × 52 times the
    // same four scales.
    const double scales[] = {1.0, 1.5, 2.5, 3.5};
    for (int i = 0; i < 4; ++i)
        pictures.push_back({QStringLiteral("skin/images_%1.png").arg(i + 1), Sheet(scales[i])});
    const QSize thumbs[] = {{62, 52}, {93, 78}, {155, 130}, {217, 182}};
    for (int i = 0; i < 4; ++i)
        pictures.push_back({QStringLiteral("bitmaps/thumbnail_%1.png").arg(i + 1),
            Thumbnail(thumbs[i].width(), thumbs[i].height())});
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        pictures.push_back({QStringLiteral("bitmaps/icon_%1.png").arg(size), Icon(size)});
    const QColor white(255, 255, 255);
    // Both caps and the track are plain white rectangles; only the thumb's top and bottom pieces
    // are rounded.
    pictures.push_back({QStringLiteral("bitmaps/scroll_cap_top.png"), Piece(6, 4, white, 0)});
    pictures.push_back({QStringLiteral("bitmaps/scroll_cap_bottom.png"), Piece(6, 4, white, 0)});
    pictures.push_back({QStringLiteral("bitmaps/scroll_thumb_bottom.png"), Piece(6, 3, kThumb, -1)});
    pictures.push_back({QStringLiteral("bitmaps/scroll_thumb_body.png"), Piece(6, 6, kThumb, 0)});
    pictures.push_back({QStringLiteral("bitmaps/scroll_thumb_grip.png"), Piece(6, 6, kThumb, 0)});
    pictures.push_back({QStringLiteral("bitmaps/scroll_thumb_top.png"), Piece(6, 3, kThumb, 1)});
    pictures.push_back({QStringLiteral("bitmaps/scroll_track.png"), Piece(6, 3, white, 0)});
    return pictures;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const QString usage = QStringLiteral("usage: blockdock_draw_pictures [--check] DIR\n");
    if (args.contains(u"--help") || args.contains(u"-h")) {
        out << usage;
        return 0;
    }
    // --check counts only as the first argument; anywhere else, the check below rejects it as an
    // option.
    const bool check = !args.isEmpty() && args.first() == u"--check";
    if (check)
        args.removeFirst();
    // Usage errors exit with 2, which keeps them apart from exit 1 for a failed write or a
    // differing picture.
    if (args.size() != 1 || args.first().startsWith(u'-')) {
        err << usage;
        return 2;
    }
    const QDir dir(args.first());
    int differing = 0;
    int largest = 0;
    for (const Picture& picture : AllPictures()) {
        const QString path = dir.filePath(picture.path);
        if (check) {
            const int difference = blockdock::test::LargestPixelDifference(QImage(path), picture.image);
            largest = std::max(largest, difference);
            // A difference is reported, not fatal, so one check run lists every picture that
            // exceeds the tolerance.
            if (difference > blockdock::test::kRasterTolerance) {
                err << path << " differs from its drawing (by " << difference << " levels)\n";
                ++differing;
            }
        } else if (!QDir().mkpath(QFileInfo(path).path()) || !picture.image.save(path)) {
            err << "cannot write " << path << "\n";
            return 1;
        }
    }
    if (check)
        out << "largest difference from the drawings: " << largest << " levels (allowed "
            << blockdock::test::kRasterTolerance << ")\n";
    // In write mode differing stays 0, so reaching here means every picture was saved.
    return differing ? 1 : 0;
}
