#pragma once

#include <QWidget>

namespace ui {

// Dims what lies beneath a sheet or an alert presented over the current screen.
class Backdrop : public QWidget {
public:
    // `alpha`: how dark the black over the screen beneath is, 0–255.
    explicit Backdrop(int alpha, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const int alpha;
};

} // namespace ui
