#include "StoryboardScenes.h"

#include "CaptureViewController.h"
#include "LanguageSelectViewController.h"
#include "SettingsViewController.h"
#include "TextOptionsViewController.h"
#include "ViewController.h"
#include "ui/Storyboard.h"

namespace {
template <class T> void registerWith(const Services &services) {
    ui::Storyboard::registerClass(QString::fromLatin1(T::staticMetaObject.className()),
                                  [services] { return std::make_unique<T>(services); });
}
} // namespace

void registerStoryboardScenes(const Services &services) {
    registerWith<CaptureViewController>(services);
    registerWith<ViewController>(services);
    registerWith<TextOptionsViewController>(services);
    ui::Storyboard::registerClass<LanguageSelectViewController>();
    registerWith<SettingsViewController>(services);
}
