#pragma once

#include "ABExperimentID.h"

#include <concepts>

// An experiment with a variant: the type Value of the variant (text, Boolean or qint64, as
// RemoteSettings::value reads them) and the static defaultValue, the variant when the remote value
// is missing, empty or not readable as Value.
//
//   struct ScanButtonExperiment {
//       using Value = QString;
//       static inline const QString key = QStringLiteral("scan_button_experiment");
//       static inline const QString identifier = QStringLiteral("sb");
//       static inline const Value defaultValue = Variants::default_;
//   };
template <typename E>
concept ABExperiment = ABExperimentID<E> && requires {
    typename E::Value;
    { E::defaultValue } -> std::convertible_to<typename E::Value>;
};
