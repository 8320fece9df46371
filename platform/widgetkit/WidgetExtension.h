#pragma once

#include "WidgetConfiguration.h"

#include <QString>

#include <optional>

namespace widgetkit {

// A widget extension as the host loads it: a shared library whose one exported symbol is the C
// function WidgetExtensionMain(WidgetExtension &). Loading runs nothing of the extension; its entry
// is called once, and hands over the widget it offers through run().
class WidgetExtension {
public:
    static constexpr const char *entryPointName = "WidgetExtensionMain";
    using EntryPoint = void (*)(WidgetExtension &);

    // Loads the library at `path` and runs its entry. The library stays loaded for the rest of the
    // process: the views it builds keep code of it. Sets `error` and answers none on failure.
    static std::optional<WidgetExtension> load(const QString &path, QString *error = nullptr);

    // Called by the extension's entry with its widget.
    void run(WidgetConfiguration configuration);

    // The widget the entry handed over, if it did.
    const std::optional<WidgetConfiguration> &widget() const { return configuration; }

private:
    std::optional<WidgetConfiguration> configuration;
};

} // namespace widgetkit
