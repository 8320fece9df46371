#pragma once

#include "PersistedScan.h"

#include <QAbstractListModel>
#include <QList>

// The rows of the saved-scans list: one per scan, in the order given. The view asks only for the
// rows it shows, so a long list opens as fast as a short one.
class PersistedScansListModel final : public QAbstractListModel {
    Q_OBJECT
public:
    explicit PersistedScansListModel(QObject *parent = nullptr);

    void setScans(const QList<PersistedScan> &scans);
    const PersistedScan &scanAt(int row) const { return shown.at(row); }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    // The title as the display text.
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    QList<PersistedScan> shown;
};
