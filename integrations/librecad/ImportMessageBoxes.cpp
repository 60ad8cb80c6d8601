// SPDX-License-Identifier: GPL-2.0-or-later (see COPYING beside this file)
#include "ImportMessageBoxes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

namespace blockdock::librecad {

ImportMessageBoxes::ImportMessageBoxes()
{
    qApp->installEventFilter(this);
}

ImportMessageBoxes::~ImportMessageBoxes()
{
    qApp->removeEventFilter(this);
}

bool ImportMessageBoxes::eventFilter(QObject* watched, QEvent* event)
{
    auto* box = qobject_cast<QMessageBox*>(watched);
    if (!box)
        return false;
    if (event->type() == QEvent::Polish) {
        // Before it is shown: the box never reaches the screen.
        box->setAttribute(Qt::WA_DontShowOnScreen);
    } else if (event->type() == QEvent::Show) {
        texts_.append(box->text());
        QAbstractButton* answer = box->button(QMessageBox::No);
        if (!answer)
            answer = box->button(QMessageBox::Ok);
        // Answered from inside the box's own modal loop, which starts right after this event.
        QTimer::singleShot(0, box, [box = QPointer<QMessageBox>(box), answer = QPointer<QAbstractButton>(answer)] {
            if (answer)
                answer->click();
            else if (box)
                box->reject();
        });
    }
    return false;
}

} // namespace blockdock::librecad
