#pragma once

#include <QDataStream>
#include <QString>
#include <QVariant>
#include <QVariantHash>

// A request whose parameters the user sets (a widget's configuration). The base keeps every
// parameter's value by name; a subclass names its parameters and reads and writes them here.
class Intent {
public:
    Intent() = default;
    // Restores the parameter values that encode wrote.
    explicit Intent(QDataStream &archive);
    virtual ~Intent() = default;
    Intent(const Intent &) = default;
    Intent &operator=(const Intent &) = default;

    void encode(QDataStream &archive) const;

    // An invalid value for a parameter never set.
    QVariant valueForParameter(const QString &name) const;
    void setValueForParameter(const QString &name, const QVariant &value);

private:
    QVariantHash parameterValues;
};
