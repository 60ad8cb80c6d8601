#pragma once
// The favourites' windows for tests: every window is dismissed at once.

#include "FavouritesDialogs.h"

namespace blockdock::test {

class FakeDialogs final : public FavouritesDialogs {
public:
    int popupMenu(const std::vector<MenuItem>&) override { return 0; }
    QStringList chooseDrawings() override { return {}; }
    bool collectBlock(const QString&, const QString&, bool, const QStringList&,
                      const std::function<bool(const QString&)>&) override { return false; }
    bool moveBlock(const QString&, const QString&, const QStringList&,
                   const std::function<bool(const QString&)>&) override { return false; }
    bool editName(NameDialogMode, const QString&, const std::function<NameAnswer(const QString&)>&) override
    {
        return false;
    }
    void shareFavourites(const QStringList&, const std::function<bool()>&) override {}
};

} // namespace blockdock::test
