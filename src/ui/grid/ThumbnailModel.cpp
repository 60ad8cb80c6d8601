/*
 * Holds the grid's list model: three parallel per-row arrays (path, picture and from-file flag)
 * that setPaths keeps the same length, plus an optional ad tile for row 0. Labels, titles and
 * tooltips are computed from the path on every data() call. Pictures are stored by the view during
 * painting without signalling.
 */
#include "ThumbnailModel.h"

#include "Labels.h"
#include "PathNames.h"

namespace blockdock {

int ThumbnailModel::rowCount(const QModelIndex& parent) const
{
    // The list is flat: any valid parent has no children.
    return parent.isValid() ? 0 : count();
}

QVariant ThumbnailModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= count())
        return {};
    const int row = index.row();
    switch (role) {
    case Qt::DisplayRole:
        return label(row);
    case Qt::DecorationRole:
        return picture(row);
    case Qt::ToolTipRole: {
        if (isAdTile(row))
            return adName_;
        const QString whole = title(row);
        // A tooltip is given only when FitLabel cuts the title; otherwise an empty QVariant shows
        // none.
        return FitLabel(whole) == whole ? QVariant() : QVariant(whole);
    }
    case TitleRole:
        return title(row);
    case AdTileRole:
        return isAdTile(row);
    case AdPictureRole:
        return isAdTile(row) ? adPicture_ : QImage();
    default:
        return {};
    }
}

void ThumbnailModel::setPaths(const QStringList& paths)
{
    // A model reset, because every row and every picture is replaced at once.
    beginResetModel();
    paths_ = paths;
    pictures_.assign(static_cast<size_t>(paths.size()), QImage());
    fromFile_.assign(static_cast<size_t>(paths.size()), 0);
    endResetModel();
}

void ThumbnailModel::setPath(int row, const QString& path)
{
    // The row must be valid; there is no bounds check here. Only the text roles are signalled,
    // since the picture is kept.
    paths_[row] = path;
    const QModelIndex changed = index(row);
    emit dataChanged(changed, changed, {Qt::DisplayRole, Qt::ToolTipRole});
}

void ThumbnailModel::setPicture(int row, const QImage& cell, bool fromFile)
{
    // Does not emit dataChanged; the caller is already painting this row.
    pictures_[static_cast<size_t>(row)] = cell;
    fromFile_[static_cast<size_t>(row)] = fromFile ? 1 : 0;
}

void ThumbnailModel::setAdTile(const QString& name, const QImage& picture)
{
    hasAd_ = true;
    adName_ = name;
    adPicture_ = picture;
    // Row 0 is signalled only if it exists; the tile itself shows only while path 0 is empty.
    if (count() > 0)
        emit dataChanged(index(0), index(0));
}

void ThumbnailModel::clearAdTile()
{
    hasAd_ = false;
    adName_.clear();
    adPicture_ = QImage();
    if (count() > 0)
        emit dataChanged(index(0), index(0));
}

bool ThumbnailModel::isAdTile(int row) const
{
    // All four conditions are needed, so an ad set over a real file at row 0 stays hidden.
    return row == 0 && hasAd_ && !paths_.isEmpty() && paths_.front().isEmpty();
}

QString ThumbnailModel::title(int row) const
{
    return isAdTile(row) ? adName_ : FileTitleFromPath(paths_[row], false);
}

QString ThumbnailModel::label(int row) const
{
    // The ad's name is shown uncut; file titles are cut by FitLabel.
    return isAdTile(row) ? adName_ : FitLabel(title(row));
}

} // namespace blockdock
