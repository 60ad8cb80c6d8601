/*
 * Implements every FavouritesDialogs entry point in one final class over the panel's skinned
 * dialogs. The operations that act on a user's choice receive that action as a std::function
 * parameter.
 */
#pragma once
// The favourites' windows on the skinned dialogs of the panel.

#include "FavouritesDialogs.h"

class QWidget;

namespace blockdock {

class Settings;

class SkinFavouritesDialogs final : public FavouritesDialogs {
public:
    // settings keep the folder drawings were last added from.
    SkinFavouritesDialogs(QWidget* owner, Settings& settings) : owner_(owner), settings_(settings) {}

    int popupMenu(const std::vector<MenuItem>& items) override;
    QStringList chooseDrawings() override;
    bool collectBlock(const QString& blockName, const QString& blockFile, bool forbiddenName,
                      const QStringList& folders, const std::function<bool(const QString& folder)>& collect) override;
    bool moveBlock(const QString& blockName, const QString& blockFile, const QStringList& targets,
                   const std::function<bool(const QString& target)>& move) override;
    bool editName(NameDialogMode mode, const QString& text,
                  const std::function<NameAnswer(const QString& typed)>& accept) override;
    void shareFavourites(const QStringList& kinds, const std::function<bool()>& share) override;

private:
    // Not owned; used as the owner of the dialogs this class opens.
    QWidget* owner_;
    // Held by reference, so the Settings object must outlive this one.
    Settings& settings_;
};

} // namespace blockdock
