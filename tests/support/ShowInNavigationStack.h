#pragma once

#include "MainNavigationController.h"
#include "ui/Window.h"

#include <memory>

// Shows `root` as the app shows its first screen: at the bottom of the app's navigation stack, the
// window's root. Returns the stack.
inline MainNavigationController *showInNavigationStack(ui::Window &window,
                                                       std::unique_ptr<ui::ViewController> root) {
    auto navigation = std::make_unique<MainNavigationController>(std::move(root));
    MainNavigationController *stack = navigation.get();
    window.setRootViewController(std::move(navigation));
    window.makeKeyAndVisible();
    return stack;
}
