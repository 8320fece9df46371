#pragma once

#include "Services.h"

// Registers every controller class that the storyboard "Main" names; each screen built from it
// gets `services`.
void registerStoryboardScenes(const Services &services = {});
