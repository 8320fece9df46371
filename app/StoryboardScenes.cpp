/*
 * Maps the class names that storyboards use to constructors of the app's screens. Every screen
 * except the language picker gets a copy of the creator's services, and a name not in the list
 * yields no controller.
 */
#include "StoryboardScenes.h"

#include "CaptureViewController.h"
#include "LanguageSelectViewController.h"
#include "SettingsViewController.h"
#include "TextOptionsViewController.h"
#include "ViewController.h"

namespace {
// The name compared is the one moc records, which is the unqualified class name for these classes.
template <class T> bool named(const QString &className) {
    return className == QLatin1String(T::staticMetaObject.className());
}
} // namespace

ui::Storyboard::Builder storyboardScenes(const Services &services) {
    // The set is captured by value, so the builder keeps working after the caller's set is gone.
    return [services](const QString &className) -> std::unique_ptr<ui::ViewController> {
        if (named<CaptureViewController>(className))
            return std::make_unique<CaptureViewController>(services);
        if (named<ViewController>(className))
            return std::make_unique<ViewController>(services);
        if (named<TextOptionsViewController>(className))
            return std::make_unique<TextOptionsViewController>(services);
        // The language picker is the one scene built without services.
        if (named<LanguageSelectViewController>(className))
            return std::make_unique<LanguageSelectViewController>();
        if (named<SettingsViewController>(className))
            return std::make_unique<SettingsViewController>(services);
        return nullptr;
    };
}
