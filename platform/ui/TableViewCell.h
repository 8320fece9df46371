#pragma once

#include "IndexPath.h"

#include <QLabel>
#include <QPainter>
#include <QWidget>

namespace ui {

// A row of a table. Subclasses set up their layout in contentView(); a plain cell shows
// textLabel(). Cells are reused: prepareForReuse() clears what the last row left behind.
class TableViewCell : public QWidget {
    Q_OBJECT
public:
    enum class AccessoryType { None, Checkmark };

    explicit TableViewCell(QWidget *parent = nullptr);

    // The identifier it was dequeued under; empty for a cell made directly, which is not reused.
    QString reuseIdentifier() const { return identifier; }

    QWidget *contentView() const { return content; }
    // A label filling the content view, made on first use.
    QLabel *textLabel();

    AccessoryType accessoryType() const { return accessoryKind; }
    void setAccessoryType(AccessoryType type);

    bool isSelected() const { return selected; }

    virtual void prepareForReuse();

    // The line at the foot of a row, indented as on the platform; also for a list that draws its
    // rows, or empty rows below them, itself.
    static void paintSeparator(QPainter &painter, const QRect &row);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    friend class TableView;
    void setSelected(bool isSelected);
    // The table's current row, marked when it is not selected as well.
    void setCurrent(bool isCurrent);

    QWidget *content;
    QLabel *accessory;
    QLabel *text = nullptr;
    QString identifier;
    IndexPath path;
    AccessoryType accessoryKind = AccessoryType::None;
    bool selected = false;
    bool current = false;
};

} // namespace ui
