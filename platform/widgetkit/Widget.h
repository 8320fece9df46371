#pragma once

#include "WidgetConfiguration.h"
#include "WidgetExtension.h"

namespace widgetkit {

// A widget an extension offers: its body is the configuration the host places and draws.
class Widget {
public:
    virtual ~Widget() = default;
    virtual WidgetConfiguration body() const = 0;

    // Runs an extension whose one widget is W: hands W's configuration to the host that loaded it.
    template <class W>
    requires std::derived_from<W, Widget>
    static void main(WidgetExtension &extension) { extension.run(W().body()); }
};

} // namespace widgetkit
