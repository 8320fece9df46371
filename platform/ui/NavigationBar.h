#pragma once

#include "NavigationBarAppearance.h"

#include <QLabel>
#include <QPushButton>
#include <QWidget>

namespace ui {

// The bar above a navigation stack: back button, title, right button.
class NavigationBar : public QWidget {
    Q_OBJECT
public:
    explicit NavigationBar(QWidget *parent = nullptr);

    NavigationBarAppearance standardAppearance() const { return standard; }
    void setStandardAppearance(const NavigationBarAppearance &appearance);
    // Used when the content is scrolled to its edge; on a desktop bar both look the same.
    NavigationBarAppearance scrollEdgeAppearance() const { return scrollEdge; }
    void setScrollEdgeAppearance(const NavigationBarAppearance &appearance) { scrollEdge = appearance; }
    QColor tintColor() const { return tint; }
    void setTintColor(const QColor &color);

    QLabel *titleLabel() const { return title; }
    QPushButton *backButton() const { return back; }
    QPushButton *rightButton() const { return right; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;

private:
    void placeTitle();
    void restyle();

    NavigationBarAppearance standard;
    NavigationBarAppearance scrollEdge;
    QColor tint = QColor(0, 122, 255);
    QLabel *title;
    QPushButton *back;
    QPushButton *right;
};

} // namespace ui
