#pragma once

#include "View.h"

#include <QColor>
#include <QList>

// The margin background of the widget's layouts: a gradient frame, 6 points wide, around a card of
// the background colour that follows the widget's corners; nothing when margins are off.
widgetkit::View marginBackground(bool showMargins, const QList<QColor> &gradientColors);
