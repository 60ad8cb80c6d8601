#pragma once
// The grid's items: a file path, a cell picture (null until the grid first shows the item) and
// whether that picture came from the file itself. Labels are never stored: they are derived from
// the path each time they are asked for.

#include <QAbstractListModel>
#include <QImage>
#include <QStringList>

#include <vector>

namespace blockdock {

class ThumbnailModel final : public QAbstractListModel {
    Q_OBJECT
public:
    // Besides the label (DisplayRole), the cell picture (DecorationRole) and the full title when
    // the label is cut (ToolTipRole); TitleRole is the uncut label.
    enum Role { AdPictureRole = Qt::UserRole, AdTileRole, TitleRole };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    // Replaces every item: no pictures, nothing from a file.
    void setPaths(const QStringList& paths);
    int count() const { return static_cast<int>(paths_.size()); }
    const QString& path(int row) const { return paths_[row]; }
    void setPath(int row, const QString& path);

    const QImage& picture(int row) const { return pictures_[static_cast<size_t>(row)]; }
    bool fromFile(int row) const { return fromFile_[static_cast<size_t>(row)] != 0; }
    // Stores a cell without signalling: it is made during the paint that shows it.
    void setPicture(int row, const QImage& cell, bool fromFile);

    // Item 0 with an empty path is the ad tile while an ad is set.
    void setAdTile(const QString& name, const QImage& picture);
    void clearAdTile();
    bool isAdTile(int row) const;

    // The label of an item: its file title without extension, or the ad's name, uncut (title) and
    // cut to the cell (label).
    QString title(int row) const;
    QString label(int row) const;

private:
    QStringList paths_;
    std::vector<QImage> pictures_;
    std::vector<unsigned char> fromFile_;
    bool hasAd_ = false;
    QString adName_;
    QImage adPicture_;
};

} // namespace blockdock
