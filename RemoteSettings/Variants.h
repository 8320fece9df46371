#pragma once

#include <QString>

// The standard variant names. (`default` is a C++ keyword, hence `default_`.)
struct Variants {
    static inline const QString default_ = QStringLiteral("default");
    static inline const QString variantA = QStringLiteral("variant_a");
    static inline const QString variantB = QStringLiteral("variant_b");
};
