#pragma once

#include <QString>

#include <concepts>

// A type that describes one remote experiment, by two static texts:
//   key         the key of the remote value that holds the experiment's variant;
//   identifier  the experiment's short name, which ABTests::triggerExperiments records.
template <typename E>
concept ABExperimentID = requires {
    { E::key } -> std::convertible_to<QString>;
    { E::identifier } -> std::convertible_to<QString>;
};
