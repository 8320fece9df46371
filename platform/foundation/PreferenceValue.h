#pragma once

#include <QByteArray>
#include <QString>

#include <variant>

// The kinds of value a preferences store holds.
enum class PreferenceKind { Boolean = 1, Integer = 2, Float = 3, Double = 4, Text = 5, Data = 6 };

// One stored value. The alternatives are in the order of PreferenceKind.
using PreferenceValue = std::variant<bool, qint64, float, double, QString, QByteArray>;

PreferenceKind kindOf(const PreferenceValue &value);
