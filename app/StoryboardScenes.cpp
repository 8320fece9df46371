#include "StoryboardScenes.h"

#include "ViewController.h"
#include "ui/Storyboard.h"

void registerStoryboardScenes() { ui::Storyboard::registerClass<ViewController>(); }
