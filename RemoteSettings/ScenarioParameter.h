#pragma once

#include <QString>

#include <utility>

// One remote value to look up: its key, and the value to use when the remote value is missing,
// empty or not readable as T. Give the default its exact type (qint64(5), not 5: an int default is
// "another type", which always gives the default).
template <typename T> struct ScenarioParameter {
    QString key;
    T defaultValue;

    ScenarioParameter(QString key, T defaultValue)
        : key(std::move(key)), defaultValue(std::move(defaultValue)) {}
};
