/*
 * Creates view controllers from the storyboard named in the services, passing storyboardScenes so
 * each screen is built with those same services. The named form also checks the result's class
 * against the requested name.
 */
#include "StoryboardInstantiable.h"

#include "StoryboardScenes.h"
#include "ui/Storyboard.h"

std::unique_ptr<ui::ViewController> instantiateFromStoryboard(const char *className,
                                                              const Services &services) {
    // A storyboard that cannot be found yields no controller.
    const auto storyboard = ui::Storyboard::named(services.storyboard);
    if (!storyboard)
        return nullptr;
    auto controller =
        storyboard->instantiateViewController(QString::fromLatin1(className), storyboardScenes(services));
    // inherits compares against the Qt meta-object, so a subclass passes and a controller of an
    // unrelated class is rejected.
    if (!controller || !controller->inherits(className))
        return nullptr;
    return controller;
}

std::unique_ptr<ui::ViewController> instantiateInitialFromStoryboard(const Services &services) {
    const auto storyboard = ui::Storyboard::named(services.storyboard);
    return storyboard ? storyboard->instantiateInitialViewController(storyboardScenes(services)) : nullptr;
}
