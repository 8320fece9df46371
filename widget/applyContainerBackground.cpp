/*
 * Decides on each call from the running platform version.
 */
#include "applyContainerBackground.h"

#include "PlatformVersion.h"

using namespace widgetkit;

View applyContainerBackground(const View &content, const View &background) {
    // For example, version 16.4 gets the plain background, while 17.0 and later get the container
    // background.
    if (PlatformVersion::running().isAtLeast({17, 0, 0}))
        return content.containerBackground(background);
    return content.background(background, Alignment::center());
}
