#pragma once

#include "Widget.h"

#include <QString>

// The extension's one widget: the newest saved scans in three sizes, with or without margins.
class LumquistWidget : public widgetkit::Widget {
public:
    const QString kind = QStringLiteral("LumquistWidget");

    // The content reads the saved scans afresh for every view built.
    widgetkit::WidgetConfiguration body() const override;
};
