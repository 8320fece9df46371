/*
 * Holds the scans the list shows and answers the view: one row per scan, with the title as its
 * display text.
 */
#include "PersistedScansListModel.h"

PersistedScansListModel::PersistedScansListModel(QObject *parent) : QAbstractListModel(parent) {}

void PersistedScansListModel::setScans(const QList<PersistedScan> &scans) {
    beginResetModel();
    shown = scans;
    endResetModel();
}

int PersistedScansListModel::rowCount(const QModelIndex &parent) const {
    // A flat list: only the invisible root has rows.
    return parent.isValid() ? 0 : int(shown.size());
}

QVariant PersistedScansListModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= shown.size() || role != Qt::DisplayRole)
        return {};
    return shown.at(index.row()).title;
}
