#pragma once

#include "Enum.h"
#include "Intent.h"

// The widget's configuration: the margin style the user chose in the widget's menu.
class MarginStyleIntent : public Intent {
public:
    static constexpr const char *runtimeName = "MarginStyleIntent";
    static constexpr const char *styleParameter = "style";

    MarginStyleIntent() = default;
    explicit MarginStyleIntent(QDataStream &archive) : Intent(archive) {}

    // The raw number as it was stored, not checked against Enum (0 when never set).
    qint64 style() const;
    void setStyle(Enum style);
};
