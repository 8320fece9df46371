/*
 * Opens an extension's shared library, finds its C entry point and lets the entry hand its widget
 * to a fresh WidgetExtension through run(). Only an extension that handed one over is answered.
 */
#include "WidgetExtension.h"

#include <QLibrary>

namespace widgetkit {

std::optional<WidgetExtension> WidgetExtension::load(const QString &path, QString *error) {
    const auto fail = [error](const QString &message) {
        if (error)
            *error = message;
        return std::nullopt;
    };
    // Never unloaded: the library is dropped but not closed.
    QLibrary library(path);
    // Resolves every symbol at load, so a library with an unresolved symbol fails here.
    library.setLoadHints(QLibrary::ResolveAllSymbolsHint);
    if (!library.load())
        return fail(library.errorString());
    const auto entry = reinterpret_cast<EntryPoint>(library.resolve(entryPointName));
    if (!entry)
        return fail(QStringLiteral("%1 has no entry %2").arg(path, QLatin1String(entryPointName)));
    WidgetExtension extension;
    entry(extension);
    // An entry that returned without calling run() leaves the configuration empty.
    if (!extension.configuration)
        return fail(QStringLiteral("%1 offered no widget").arg(path));
    return extension;
}

void WidgetExtension::run(WidgetConfiguration widget) {
    configuration = std::move(widget);
}

} // namespace widgetkit
