#pragma once

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QWidget>

#include <optional>

namespace ui {

// Recognises a tap on a view: a left click on it, or on a child that takes no clicks itself,
// released without moving beyond the drag distance.
class TapGestureRecognizer : public QObject {
    Q_OBJECT
public:
    // Attached to `view`, which owns it.
    explicit TapGestureRecognizer(QWidget *view);

    QWidget *view() const { return target; }

signals:
    void recognized();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> target;
    std::optional<QPointF> pressedAt; // global position
};

} // namespace ui
