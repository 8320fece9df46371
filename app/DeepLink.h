#pragma once

#include "Date.h"

#include <QString>
#include <QUrl>

#include <optional>

// The deep link that names one saved scan: "lumquist://deeplink/" followed by the scan's date in
// seconds since 1970, as the shortest decimal text that reads back to the same double, always with
// a point and at least one digit after it.
class DeepLink {
public:
    static constexpr const char *scheme = "lumquist";
    static constexpr const char *host = "deeplink";

    static QString numberText(double secondsSince1970);
    static QUrl url(const Date &date);

    // The number in the URL's last path component, read whole in the C locale: none for an empty
    // text, leading white space or anything left over after the number.
    static std::optional<double> secondsSince1970(const QUrl &url);
    // Whether the URL names a scan of this date (exact equality).
    static bool matches(const QUrl &url, const Date &date);

    // The open-URL intake: takes in a URL of our scheme and host into AppFileOpener and answers
    // true; refuses any other with false, leaving the holder as it was.
    static bool handleDeepLink(const QUrl &url);
};
