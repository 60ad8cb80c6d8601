#pragma once
// The favourites' own windows as the favourites logic uses them: the context menus, the file
// chooser and the collect, move, name and share dialogs. src/ui implements it with the skinned
// dialogs; tests script the answers. Every call is modal and runs on the panel thread; the
// callbacks run while the dialog is open, on the same thread, unless said otherwise.

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace blockdock {

struct MenuItem {
    int command = 0;  // 0: a separator
    QString text;
};

enum class NameDialogMode { NewFolder, RenameFolder, RenameBlock };

// What pressing the accept button of a name dialog leads to.
struct NameAnswer {
    enum Kind { StayOpen, Accept, Cancel };
    // The error lines besides 0, none.
    static constexpr int kNameTaken = 1;
    static constexpr int kSpecialCharacters = 2;
    static constexpr int kServerFailed = 3;

    Kind kind = StayOpen;
    // With StayOpen: the error line to show; -1 leaves the line as it is.
    int error = -1;
};

// The dialog stays open showing error, or with its error line unchanged.
inline NameAnswer StayOpen(int error = -1)
{
    return {NameAnswer::StayOpen, error};
}

class FavouritesDialogs {
public:
    virtual ~FavouritesDialogs() = default;

    // A popup menu at the pointer; the chosen command, or 0 when the menu was dismissed.
    virtual int popupMenu(const std::vector<MenuItem>& items) = 0;

    // The file-open dialog for drawings, several files allowed; the chosen files in the dialog's
    // order, none when cancelled.
    virtual QStringList chooseDrawings() = 0;

    // The collect dialog: the block's name in a disabled edit, its preview read from blockFile,
    // the folders in list order with the first preselected. On "收藏" the dialog shows the name
    // warning when forbiddenName is set, hides itself and calls collect with the chosen folder
    // (empty when the list is empty). True when collect returned true.
    virtual bool collectBlock(const QString& blockName, const QString& blockFile, bool forbiddenName,
                              const QStringList& folders, const std::function<bool(const QString& folder)>& collect) = 0;

    // The move dialog: as the collect dialog, without the warning. move runs on "移动" with the
    // chosen target; true accepts, false cancels.
    virtual bool moveBlock(const QString& blockName, const QString& blockFile, const QStringList& targets,
                           const std::function<bool(const QString& target)>& move) = 0;

    // The new-folder and rename dialogs: the edit starts with text; accept runs on the accept
    // button (or Enter in the edit) with the edit's text as typed. True when accepted.
    virtual bool editName(NameDialogMode mode, const QString& text,
                          const std::function<NameAnswer(const QString& typed)>& accept) = 0;

    // The share dialog over the kinds, already in list order. share runs on a worker thread of
    // the dialog at each press of "分享" or "重新分享" and says whether the request succeeded.
    virtual void shareFavourites(const QStringList& kinds, const std::function<bool()>& share) = 0;
};

} // namespace blockdock
