#pragma once

#include "ui/ViewController.h"

#include <memory>

// A new controller from the storyboard "Main", under the plain name of its class; none when that
// identifier holds a controller of another class (one not derived from `className`).
std::unique_ptr<ui::ViewController> instantiateFromStoryboard(const char *className);

template <class T> std::unique_ptr<T> instantiateFromStoryboard() {
    auto controller = instantiateFromStoryboard(T::staticMetaObject.className());
    return std::unique_ptr<T>(static_cast<T *>(controller.release()));
}
