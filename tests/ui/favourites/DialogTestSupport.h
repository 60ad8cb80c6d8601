#pragma once
// Running the favourites' dialogs in tests: their buttons by id, and a modal run that inspects
// the dialog once it is up and then acts on it.

#include "controls/SkinButton.h"
#include "controls/SkinColours.h"

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QTimer>

#include <functional>

namespace blockdock::test {

inline CSkinButton* ButtonById(QWidget* dialog, int id)
{
    for (CSkinButton* button : dialog->findChildren<CSkinButton*>())
        if (button->id() == id)
            return button;
    return nullptr;
}

// exec's result; act runs once the dialog is up and must end it, or leave it to a later event.
inline int RunModal(QDialog& dialog, const std::function<void(QDialog&)>& act)
{
    QTimer::singleShot(0, &dialog, [&dialog, act] { act(dialog); });
    return dialog.exec();
}

inline void Press(QWidget* dialog, int id)
{
    QTest::mouseClick(ButtonById(dialog, id), Qt::LeftButton);
}

// Processes events until done or about ten seconds passed; false on the time-out.
inline bool WaitFor(const std::function<bool()>& done)
{
    for (int i = 0; i < 1000 && !done(); ++i)
        QTest::qWait(10);
    return done();
}

// A colour within the raster engine's tolerance of expected.
inline bool Near(const QColor& seen, const QColor& expected, int tolerance = 2)
{
    return std::abs(seen.red() - expected.red()) <= tolerance && std::abs(seen.green() - expected.green()) <= tolerance
           && std::abs(seen.blue() - expected.blue()) <= tolerance;
}

// Whether some pixel of area is within tolerance of colour.
inline bool HasNear(const QImage& image, const QRect& area, const QColor& colour)
{
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (Near(image.pixelColor(x, y), colour))
                return true;
    return false;
}

} // namespace blockdock::test
