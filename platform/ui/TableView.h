#pragma once

#include "IndexPath.h"
#include "TableViewCell.h"
#include "TableViewDataSource.h"
#include "TableViewDelegate.h"

#include <QHash>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace ui {

// Rows in sections, filled by a data source. The rows are built when the data loads: at the
// first show, at the first question about them, or at reloadData; our tables are short, so every
// row is built at once. A click on a row selects it and tells the delegate; the arrow keys move
// the selection and Return tells the delegate. The row last clicked or moved to stays the current
// row, marked, when the delegate deselects it at once: Return, Delete and the menu key act on it.
// Deleting a row is the Delete key on the current row, or "Delete" on a row's context menu; both
// commit the delete to the data source.
class TableView : public QScrollArea {
    Q_OBJECT
public:
    using CellFactory = std::function<std::unique_ptr<TableViewCell>()>;

    explicit TableView(QWidget *parent = nullptr);
    ~TableView() override;

    // Not owned: each must outlive the table, or be unset first.
    void setDataSource(TableViewDataSource *source);
    void setDelegate(TableViewDelegate *tableDelegate) { delegate = tableDelegate; }

    // Cells of a layout, made by `factory`, dequeued under `identifier`.
    void registerCell(const QString &identifier, CellFactory factory);
    template <class T> void registerCell(const QString &identifier) {
        registerCell(identifier, [] { return std::make_unique<T>(); });
    }
    // A cell of the last load given back for reuse, else a new one; none when nothing is
    // registered under `identifier`.
    std::unique_ptr<TableViewCell> dequeueReusableCell(const QString &identifier);

    int rowHeight() const { return height; }
    void setRowHeight(int rowHeight);

    void reloadData();
    int numberOfSections();
    int numberOfRows(int section);
    // The row's cell as loaded; none outside the table.
    TableViewCell *cellForRow(const IndexPath &indexPath);

    std::optional<IndexPath> indexPathForSelectedRow() const { return selected; }
    void deselectRow(const IndexPath &indexPath, bool animated);

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void loadIfNeeded();
    void clearRows();
    void select(std::optional<IndexPath> indexPath);
    void setCurrent(std::optional<IndexPath> indexPath);
    void moveSelection(int step);
    void tapRow(IndexPath indexPath);
    void deleteRow(IndexPath indexPath);
    void showRowMenu(IndexPath indexPath, const QPoint &globalPos);

    TableViewDataSource *dataSource = nullptr;
    TableViewDelegate *delegate = nullptr;
    QHash<QString, CellFactory> factories;
    // Cells of the last load, kept for dequeueing: parentless, owned here alone.
    std::unordered_map<QString, std::vector<std::unique_ptr<TableViewCell>>> reusable;
    // The rows and headers shown: owned by the content widget, watched here.
    std::vector<std::vector<QPointer<TableViewCell>>> sections;
    std::vector<QPointer<QLabel>> headers;
    QVBoxLayout *rows;
    std::optional<IndexPath> selected;
    std::optional<IndexPath> current;
    QPointer<TableViewCell> pressed;
    int height = 44;
    bool loaded = false;
};

} // namespace ui
