/*
 * Reads one intent's definition from JSON text. read scans the root's "intents" array for the
 * entry whose className matches, then copies its title, description, response class and response
 * codes. It builds each parameter and fills its enumeration values from the enum in the root's
 * "enums" array whose name equals the parameter's type. load only opens the file and hands its
 * bytes to read.
 */
#include "IntentDefinition.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Collects the values of every enum named `name`, in order. A type with no matching enum gets an
// empty list, and two enums sharing the name have their values appended together.
QList<IntentDefinition::EnumValue> enumValues(const QJsonArray &enums, const QString &name) {
    QList<IntentDefinition::EnumValue> values;
    for (const auto &candidate : enums) {
        const QJsonObject definition = candidate.toObject();
        if (definition.value(QLatin1String("name")).toString() != name)
            continue;
        for (const auto &value : definition.value(QLatin1String("values")).toArray()) {
            const QJsonObject object = value.toObject();
            // Missing keys read as 0 or an empty string rather than failing.
            values.append({object.value(QLatin1String("rawValue")).toInteger(),
                           object.value(QLatin1String("name")).toString(),
                           object.value(QLatin1String("displayName")).toString()});
        }
    }
    return values;
}

} // namespace

std::optional<IntentDefinition> IntentDefinition::read(const QByteArray &json, const QString &className) {
    // Text that does not parse gives an empty object, so the loop finds nothing and read returns
    // none.
    const QJsonObject root = QJsonDocument::fromJson(json).object();
    for (const auto &candidate : root.value(QLatin1String("intents")).toArray()) {
        const QJsonObject intent = candidate.toObject();
        if (intent.value(QLatin1String("className")).toString() != className)
            continue;
        IntentDefinition definition;
        definition.className = className;
        definition.title = intent.value(QLatin1String("title")).toString();
        definition.description = intent.value(QLatin1String("description")).toString();
        const QJsonObject response = intent.value(QLatin1String("response")).toObject();
        definition.responseClassName = response.value(QLatin1String("className")).toString();
        for (const auto &code : response.value(QLatin1String("codes")).toArray())
            definition.responseCodes.append(code.toObject().value(QLatin1String("rawValue")).toInteger());
        for (const auto &value : intent.value(QLatin1String("parameters")).toArray()) {
            const QJsonObject object = value.toObject();
            Parameter parameter;
            parameter.name = object.value(QLatin1String("name")).toString();
            parameter.displayName = object.value(QLatin1String("displayName")).toString();
            parameter.type = object.value(QLatin1String("type")).toString();
            // A missing or non-integer default reads as 0.
            parameter.defaultValue = object.value(QLatin1String("default")).toInteger();
            parameter.configurable = object.value(QLatin1String("configurable")).toBool();
            parameter.values = enumValues(root.value(QLatin1String("enums")).toArray(), parameter.type);
            definition.parameters.append(parameter);
        }
        // The first intent with the class name wins; later ones are not read.
        return definition;
    }
    return std::nullopt;
}

std::optional<IntentDefinition> IntentDefinition::load(const QString &path, const QString &className) {
    QFile file(path);
    // A path that cannot be opened gives none, the same as an undefined intent.
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return read(file.readAll(), className);
}
