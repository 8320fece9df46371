#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

// What the remote-configuration client keeps between runs: the fetched values not activated yet,
// the active values, and the time and source of the last successful fetch. Values keep the order
// the source delivered them in. Decoding and encoding take time in proportion to the text.
struct RemoteConfigState {
    // Key and value pairs in delivery order; a key delivered twice keeps its first place and its
    // last value.
    using Values = QList<std::pair<QString, QString>>;

    std::optional<Values> fetched; // fetched and not activated yet
    Values active;
    double fetchTime = 0; // of the last successful fetch, seconds since 1970; 0 for none
    QString fetchSource;  // the source of that fetch

    // A delivered configuration: one JSON object whose values are all texts; none otherwise.
    static std::optional<Values> decodeValues(const QByteArray &json);
    // The kept state; none when the text is not a JSON object. Members of the wrong kind are left out.
    static std::optional<RemoteConfigState> decode(const QByteArray &json);
    QByteArray encode() const;
};
