#include "StoryboardInstantiable.h"

#include "ui/Storyboard.h"

std::unique_ptr<ui::ViewController> instantiateFromStoryboard(const char *className) {
    const auto storyboard = ui::Storyboard::named(QStringLiteral("Main"));
    if (!storyboard)
        return nullptr;
    auto controller = storyboard->instantiateViewController(QString::fromLatin1(className));
    if (!controller || !controller->inherits(className))
        return nullptr;
    return controller;
}
