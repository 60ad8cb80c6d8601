#pragma once
// The favourites' windows for tests, scripted: each call takes its answers from a queue and
// records what it showed. An empty queue dismisses the window.

#include "FavouritesDialogs.h"

#include <deque>

namespace blockdock::test {

class FakeDialogs final : public FavouritesDialogs {
public:
    // What a collect or move dialog showed.
    struct FolderDialog {
        QString blockName;
        QString blockFile;
        bool forbiddenName = false;
        QStringList folders;
    };
    // What a name dialog showed, and the answer to each accept press.
    struct NameDialog {
        NameDialogMode mode = NameDialogMode::NewFolder;
        QString text;
        std::vector<NameAnswer> answers;
    };

    int popupMenu(const std::vector<MenuItem>& items) override
    {
        menus.push_back(items);
        return take(menuAnswers, 0);
    }

    QStringList chooseDrawings() override { return take(drawings, QStringList{}); }

    bool collectBlock(const QString& blockName, const QString& blockFile, bool forbiddenName, const QStringList& folders,
                      const std::function<bool(const QString&)>& collect) override
    {
        collects.push_back({blockName, blockFile, forbiddenName, folders});
        return !folderChoices.empty() && collect(take(folderChoices, QString()));
    }

    bool moveBlock(const QString& blockName, const QString& blockFile, const QStringList& targets,
                   const std::function<bool(const QString&)>& move) override
    {
        moves.push_back({blockName, blockFile, false, targets});
        return !folderChoices.empty() && move(take(folderChoices, QString()));
    }

    // Presses the accept button once per text of the next typing entry, until an answer closes
    // the dialog; then the close button.
    bool editName(NameDialogMode mode, const QString& text, const std::function<NameAnswer(const QString&)>& accept) override
    {
        names.push_back({mode, text, {}});
        for (const QString& typed : take(typing, QStringList{})) {
            const NameAnswer answer = accept(typed);
            names.back().answers.push_back(answer);
            if (answer.kind != NameAnswer::StayOpen)
                return answer.kind == NameAnswer::Accept;
        }
        return false;
    }

    void shareFavourites(const QStringList&, const std::function<bool()>&) override {}

    std::deque<int> menuAnswers;
    std::deque<QStringList> drawings;
    // The folder chosen in the next collect or move dialog, which then presses its accept button.
    std::deque<QString> folderChoices;
    // The texts typed into the next name dialog, in order.
    std::deque<QStringList> typing;

    std::vector<std::vector<MenuItem>> menus;
    std::vector<FolderDialog> collects;
    std::vector<FolderDialog> moves;
    std::vector<NameDialog> names;

private:
    template <class T>
    static T take(std::deque<T>& queue, T none)
    {
        if (queue.empty())
            return none;
        T value = std::move(queue.front());
        queue.pop_front();
        return value;
    }
};

} // namespace blockdock::test
