#pragma once
// The library chooser: a modal window listing the catalogue's libraries as cards by type, where
// the user picks the libraries the panel shows. "完成" writes the picks to "Show.xml"; closing
// writes nothing. With an empty catalogue it offers to reload the catalogue instead.

#include "LibraryCatalogue.h"
#include "WindowDrag.h"

#include <QDialog>
#include <QString>

#include <cstdint>
#include <functional>
#include <map>

namespace blockdock {

class CatalogueService;
class CGalleryTypeDlg;
class CScrollBarRv;
class CSkinButton;

class CSelClassDlg : public QDialog {
    Q_OBJECT
public:
    enum ControlId { ClearId = 998, DoneId = 999, CloseId = 1000, ScrollBarId = 3000 };

    // A monotonic clock in milliseconds, for the spacing of card clicks.
    using Clock = std::function<std::int64_t()>;

    // Reads "Show.xml" from libraryRoot and builds the cards from catalogue; a reload replaces
    // catalogue. Without a clock the process's monotonic clock is used.
    CSelClassDlg(QWidget* owner, LibraryCatalogue& catalogue, CatalogueService& catalogueService, QString libraryRoot,
        Clock clock = {});

    // Key: the order of choosing as three digits, then the library name. Value: its description.
    const std::map<QString, QString>& selection() const { return selection_; }
    // True while the catalogue is empty and the chooser offers to reload it.
    bool failed() const { return failed_; }
    CGalleryTypeDlg* pane() const { return pane_; }
    CScrollBarRv* scrollBar() const { return scrollBar_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void LoadSelection();
    void BuildPane();
    void LayOutScrollBar();
    void OnCardClicked(int id);
    void OnClear();
    void OnDone();
    void OnReload();
    void OnScrolled(int code);
    void Finish(int result);

    LibraryCatalogue& catalogue_;
    CatalogueService& catalogueService_;
    QString libraryRoot_;
    Clock clock_;
    std::map<QString, QString> selection_;
    bool failed_ = false;
    bool finishing_ = false;
    bool scrollable_ = false;
    bool clicked_ = false;
    std::int64_t lastClickMs_ = 0;
    int appliedPosition_ = 0;
    CSkinButton* close_;
    CSkinButton* clear_;
    CSkinButton* done_;
    CGalleryTypeDlg* pane_;
    CScrollBarRv* scrollBar_;
    WindowDrag drag_{*this};
};

} // namespace blockdock
