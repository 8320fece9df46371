#pragma once

#include <QListView>

// The saved-scans table: below the last row, and in an empty list, it draws empty rows of the
// rows' height with their separators, so that an empty list reads as a list.
class PersistedScansListView final : public QListView {
    Q_OBJECT
public:
    explicit PersistedScansListView(QWidget *parent = nullptr);

    int fillerRowHeight() const { return fillerHeight; }
    void setFillerRowHeight(int height);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int fillerHeight = 70;
};
