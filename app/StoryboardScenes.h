#pragma once

#include "Services.h"
#include "ui/Storyboard.h"

// Builds the controller classes that the app's storyboards name, each with `services`: those of
// whoever creates the screen.
ui::Storyboard::Builder storyboardScenes(const Services &services);
