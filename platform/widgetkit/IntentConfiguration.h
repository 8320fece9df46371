/*
 * Adapts a typed intent provider into a WidgetConfiguration whose callbacks deal only in
 * type-erased entries and parameter hashes. The provider is moved into one shared const object
 * that every closure captures, so copies of the configuration share it. Entries are boxed into
 * AnyTimelineEntry with their date and a shared pointer, and content casts that pointer back to
 * Entry, which holds because each value boxed here is an Entry. Before each snapshot or timeline
 * call, the parameter hash is turned into an Intent.
 */
#pragma once

#include "IntentTimelineProvider.h"
#include "WidgetConfiguration.h"

#include <concepts>
#include <memory>

namespace widgetkit {

// A widget the user configures through an intent: the provider answers entries for the intent the
// host hands it, and the content closure builds each entry's view for the family being drawn.
template <class Provider>
requires std::derived_from<Provider,
                           IntentTimelineProvider<typename Provider::Entry, typename Provider::Intent>>
    WidgetConfiguration
    IntentConfiguration(const QString &kind, const QString &intentDefinitionPath, Provider provider,
                        std::function<View(const typename Provider::Entry &, WidgetFamily)> content) {
    using Entry = typename Provider::Entry;
    using Intent = typename Provider::Intent;
    const auto shared = std::make_shared<const Provider>(std::move(provider));
    const auto box = [](Entry entry) {
        const Date date = entry.date;
        // The date is read first because the entry is moved into the pointer in the same
        // expression.
        return AnyTimelineEntry{date, std::make_shared<const Entry>(std::move(entry))};
    };
    const auto intentFrom = [](const QVariantHash &parameters) {
        Intent intent;
        // Each key of the hash is set as one parameter; an empty hash leaves a default-constructed
        // Intent.
        for (auto parameter = parameters.begin(); parameter != parameters.end(); ++parameter)
            intent.setValueForParameter(parameter.key(), parameter.value());
        return intent;
    };

    WidgetConfiguration configuration;
    configuration.kind = kind;
    configuration.intentClassName = QString::fromLatin1(Intent::runtimeName);
    configuration.intentDefinitionPath = intentDefinitionPath;
    configuration.placeholder = [shared, box](const TimelineProviderContext &context) {
        return box(shared->placeholder(context));
    };
    configuration.snapshot = [shared, box, intentFrom](const QVariantHash &parameters,
                                                       const TimelineProviderContext &context,
                                                       std::function<void(AnyTimelineEntry)> completion) {
        shared->getSnapshot(intentFrom(parameters), context,
                            [box, completion](Entry entry) { completion(box(std::move(entry))); });
    };
    configuration.timeline =
        [shared, box, intentFrom](const QVariantHash &parameters, const TimelineProviderContext &context,
                                  std::function<void(Timeline<AnyTimelineEntry>)> completion) {
            shared->getTimeline(intentFrom(parameters), context, [box, completion](Timeline<Entry> timeline) {
                // The policy is kept and the entries are boxed in order, so the erased timeline
                // has the same count and order.
                Timeline<AnyTimelineEntry> erased{{}, timeline.policy};
                for (Entry &entry : timeline.entries)
                    erased.entries.push_back(box(std::move(entry)));
                completion(std::move(erased));
            });
        };
    // The cast is valid only for entries made by box above, which wraps the provider's own Entry
    // type.
    configuration.content = [content = std::move(content)](const AnyTimelineEntry &entry,
                                                           WidgetFamily family) {
        return content(*std::static_pointer_cast<const Entry>(entry.value), family);
    };
    return configuration;
}

} // namespace widgetkit
