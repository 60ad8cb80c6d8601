// SPDX-License-Identifier: GPL-2.0-or-later (see COPYING beside this file)
#pragma once
// LibreCAD shows message boxes while it reads a drawing: "DWG support is not complete!" before
// every DWG, and an error box, or the question whether to open a partly read drawing, when the
// read fails. For a block the plugin loads, those would interrupt every insert. While an
// ImportMessageBoxes lives, each message box is answered unseen (Ok, or No when it asks Yes or
// No, so a partly read block is not used) and its text kept, for the plugin's own line in the
// command line.

#include <QObject>
#include <QStringList>

namespace blockdock::librecad {

class ImportMessageBoxes : public QObject {
public:
    ImportMessageBoxes();
    ~ImportMessageBoxes() override;

    // The texts of the boxes answered, notices and errors alike, in order.
    const QStringList& texts() const { return texts_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QStringList texts_;
};

} // namespace blockdock::librecad
