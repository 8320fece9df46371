#pragma once

#include "View.h"

// Sets the background of a widget's view the way the running platform supports: as the widget's
// container background from 17.0 on, as an ordinary centred background before.
widgetkit::View applyContainerBackground(const widgetkit::View &content, const widgetkit::View &background);
