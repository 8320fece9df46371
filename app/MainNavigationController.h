#pragma once

#include "ui/NavigationController.h"

// The navigation stack on which the capture screen pushes the other screens, with the app's bar.
class MainNavigationController : public ui::NavigationController {
    Q_OBJECT
public:
    using ui::NavigationController::NavigationController;

protected:
    void viewDidLoad() override;
};
