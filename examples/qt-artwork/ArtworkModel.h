#pragma once

#include <QAbstractListModel>
#include <QDir>
#include <QUrl>

#include <vector>

// The image files of a folder, in name order, as cards: the file's URL, its name as the title,
// its format as the subtitle, and whether it is pinned. Hidden cards leave the model.
class ArtworkModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { SourceRole = Qt::UserRole + 1, TitleRole, SubtitleRole, PinnedRole };

    explicit ArtworkModel(const QDir& folder, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    bool isPinned(int row) const;
    void setPinned(int row, bool pinned);
    void hide(int row);
    QString path(int row) const;

private:
    struct Card {
        QString path;
        bool pinned = false;
    };
    std::vector<Card> cards_;
};
