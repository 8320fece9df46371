#include "StoryboardScenes.h"

#include "CaptureViewController.h"
#include "LanguageSelectViewController.h"
#include "TextOptionsViewController.h"
#include "ViewController.h"
#include "ui/Storyboard.h"

void registerStoryboardScenes() {
    ui::Storyboard::registerClass<CaptureViewController>();
    ui::Storyboard::registerClass<ViewController>();
    ui::Storyboard::registerClass<TextOptionsViewController>();
    ui::Storyboard::registerClass<LanguageSelectViewController>();
}
