#pragma once

#include "Services.h"
#include "ui/ViewController.h"

#include <memory>

// A new controller from the services' storyboard, under the plain name of its class, with the
// services of the screen that creates it; none when that identifier holds a controller of another
// class (one not derived from `className`).
std::unique_ptr<ui::ViewController> instantiateFromStoryboard(const char *className,
                                                              const Services &services);

template <class T> std::unique_ptr<T> instantiateFromStoryboard(const Services &services) {
    auto controller = instantiateFromStoryboard(T::staticMetaObject.className(), services);
    return std::unique_ptr<T>(static_cast<T *>(controller.release()));
}

// The storyboard's initial controller, with `services`; none when the storyboard cannot be read.
std::unique_ptr<ui::ViewController> instantiateInitialFromStoryboard(const Services &services);
