#pragma once
// A library card of the chooser: the library's name, its description in brackets, and a badge
// while the library is chosen.

#include "controls/SkinButton.h"

#include <QString>

namespace blockdock {

class CSelTypeclassButton : public CSkinButton {
    Q_OBJECT
public:
    CSelTypeclassButton(int id, const QString& name, const QString& describe, QWidget* parent);

    QString name() const { return text(); }
    QString describe() const { return describe_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString describe_;
};

} // namespace blockdock
