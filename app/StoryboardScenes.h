#pragma once

// Registers every controller class that the storyboard "Main" names.
void registerStoryboardScenes();
