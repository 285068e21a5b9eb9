/*
 * Reads a folder's image files once, when constructed, and serves them to Qt views as a flat list.
 * Pinning and hiding change only this list in memory and send the matching model signals. Row
 * numbers are checked in each method that takes one.
 */
#include "ArtworkModel.h"

#include <QFileInfo>

ArtworkModel::ArtworkModel(const QDir& folder, QObject* parent) : QAbstractListModel(parent) {
    const QStringList filters{"*.png", "*.jpg", "*.jpeg", "*.webp", "*.gif", "*.avif"};
    for (const QFileInfo& file : folder.entryInfoList(filters, QDir::Files, QDir::Name))
        cards_.push_back({file.absoluteFilePath()});
}

int ArtworkModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is a card, and cards have no children.
    return parent.isValid() ? 0 : static_cast<int>(cards_.size());
}

QVariant ArtworkModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const Card& card = cards_[static_cast<size_t>(index.row())];
    const QFileInfo file(card.path);
    switch (role) {
    case SourceRole:
        return QUrl::fromLocalFile(card.path);
    case TitleRole:
        // Cuts at the last dot only: "a.b.png" gives "a.b".
        return file.completeBaseName();
    case SubtitleRole:
        return file.suffix().toUpper() + QStringLiteral(" image");
    case PinnedRole:
        return card.pinned;
    default:
        return {};
    }
}

QHash<int, QByteArray> ArtworkModel::roleNames() const {
    return {{SourceRole, "source"},
            {TitleRole, "title"},
            {SubtitleRole, "subtitle"},
            {PinnedRole, "pinned"}};
}

bool ArtworkModel::isPinned(int row) const {
    return row >= 0 && row < rowCount() && cards_[static_cast<size_t>(row)].pinned;
}

void ArtworkModel::setPinned(int row, bool pinned) {
    if (row < 0 || row >= rowCount()) return;
    cards_[static_cast<size_t>(row)].pinned = pinned;
    // Naming the one role lets views leave the others alone; it is sent even if the value was
    // already the same.
    emit dataChanged(index(row), index(row), {PinnedRole});
}

void ArtworkModel::hide(int row) {
    if (row < 0 || row >= rowCount()) return;
    // Qt needs the erase between these two calls. Later cards then move up one row.
    beginRemoveRows({}, row, row);
    cards_.erase(cards_.begin() + row);
    endRemoveRows();
}

QString ArtworkModel::path(int row) const {
    return row >= 0 && row < rowCount() ? cards_[static_cast<size_t>(row)].path : QString();
}
