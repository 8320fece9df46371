/*
 * Gives the navigation bar a blurred background in the brand colour at 90% opacity, with a white
 * title and controls, and the same look whether or not content scrolls under it.
 */
#include "MainNavigationController.h"

#include "BrandColor.h"

void MainNavigationController::viewDidLoad() {
    ui::NavigationController::viewDidLoad();
    ui::NavigationBarAppearance appearance;
    appearance.shadowColor = QColor::fromRgbF(2.0f / 3, 2.0f / 3, 2.0f / 3, 0.5f); // light gray
    appearance.blurredBackground = true;
    appearance.backgroundColor = brandColor(0.9f);
    appearance.titleColor = Qt::white;
    navigationBar()->setTintColor(Qt::white);
    navigationBar()->setStandardAppearance(appearance);
    navigationBar()->setScrollEdgeAppearance(appearance);
}
