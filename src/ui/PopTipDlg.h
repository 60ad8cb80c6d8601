#pragma once
// The program's own message box: a caption strip, one or two centred lines and one or two
// buttons, modal over its owner.

#include <QDialog>
#include <QString>

namespace blockdock {

class CSkinButton;

class CPopTipDlg : public QDialog {
    Q_OBJECT
public:
    enum ButtonId { OkId = 1000, CancelId = 1001, CloseId = 1002 };

    explicit CPopTipDlg(QWidget* owner);

    // Callers pass all six, with empty texts for what they do not need. Until it is called the
    // buttons have no text and no place.
    void SetupPrompt(const QString& caption, bool twoButtons, const QString& line1, const QString& line2,
        const QString& okText, const QString& cancelText);
    // Runs modally: true when the confirming button was pressed, false for cancel or close.
    bool ShowPrompt();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString caption_;
    QString line1_;
    QString line2_;
    CSkinButton* ok_;
    CSkinButton* cancel_;
    CSkinButton* close_;
};

} // namespace blockdock
