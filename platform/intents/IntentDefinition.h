#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// What an intent-definition resource says about one intent: its title and description, and for
// each parameter its display name and, for an enumeration, the display names of its values. The
// host builds its configuration menu from it.
struct IntentDefinition {
    struct EnumValue {
        qint64 rawValue = 0;
        QString name;
        QString displayName;
    };
    struct Parameter {
        QString name;
        QString displayName;
        QString type;
        // The value a fresh configuration starts with.
        qint64 defaultValue = 0;
        // Whether the user may choose it; "unset" values of an enumeration are never offered.
        bool configurable = false;
        QList<EnumValue> values;
    };

    QString className;
    QString title;
    QString description;
    QString responseClassName;
    QList<qint64> responseCodes;
    QList<Parameter> parameters;

    // The intent named `className` in the resource's JSON text; none when the text does not
    // read or does not define it.
    static std::optional<IntentDefinition> read(const QByteArray &json, const QString &className);
    // The same, from a file or resource path.
    static std::optional<IntentDefinition> load(const QString &path, const QString &className);
};
