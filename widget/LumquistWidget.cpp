/*
 * Assembles the widget's configuration from the intent definition resource, the Provider that
 * makes entries, and a content closure that turns each entry and family into a view. The
 * configuration is limited to the three system sizes.
 */
#include "LumquistWidget.h"

#include "IntentConfiguration.h"
#include "LumquistWidgetEntryView.h"
#include "Provider.h"
#include "WidgetPersistence.h"
#include "WidgetScansReader.h"

using namespace widgetkit;

WidgetConfiguration LumquistWidget::body() const {
    // The reader is made once, when body runs, and is shared by every copy of the closure. Only
    // loadScans runs for each view, so each view reads the saved scans afresh.
    auto content = [reader = std::make_shared<WidgetScansReader>(QString::fromLatin1(
                        WidgetPersistence::suiteName))](const SimpleEntry &entry, WidgetFamily family) {
        return LumquistWidgetEntryView{family, entry, reader->loadScans()}.body();
    };
    WidgetConfiguration configuration =
        IntentConfiguration(kind, QStringLiteral(":/widget/MarginStyleIntent.intentdefinition.json"),
                            Provider(), std::function<View(const SimpleEntry &, WidgetFamily)>(content))
            .configurationDisplayName(LocalizedStringKey(QStringLiteral("Lumquist")))
            .description(LocalizedStringKey(QStringLiteral("Quick access to your saved scans")))
            .supportedFamilies(
                {WidgetFamily::systemSmall, WidgetFamily::systemMedium, WidgetFamily::systemLarge});
    configuration.assetPrefix = QStringLiteral(":/widget/");
    return configuration;
}
