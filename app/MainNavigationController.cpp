#include "MainNavigationController.h"

void MainNavigationController::viewDidLoad() {
    ui::NavigationController::viewDidLoad();
    ui::NavigationBarAppearance appearance;
    appearance.shadowColor = QColor::fromRgbF(2.0f / 3, 2.0f / 3, 2.0f / 3, 0.5f); // light gray
    appearance.blurredBackground = true;
    appearance.backgroundColor = QColor::fromRgbF(63 / 255.0f, 133 / 255.0f, 244 / 255.0f, 0.9f);
    appearance.titleColor = Qt::white;
    navigationBar()->setTintColor(Qt::white);
    navigationBar()->setStandardAppearance(appearance);
    navigationBar()->setScrollEdgeAppearance(appearance);
}
