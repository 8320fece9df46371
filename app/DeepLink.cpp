/*
 * Builds and reads the deep link that names a saved scan by its date. numberText formats the
 * seconds, url puts them after the scheme and host, and secondsSince1970 reads that last path
 * component back. matches can compare exactly because the text reads back to the same double.
 * handleDeepLink checks only the scheme and host and hands the URL to AppFileOpener.
 */
#include "DeepLink.h"

#include "AppFileOpener.h"

#include <locale.h>

#include <cctype>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>

QString DeepLink::numberText(double secondsSince1970) {
    // Fixed notation without a precision is the shortest text that reads back to the same double.
    char buffer[400];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, secondsSince1970, std::chars_format::fixed);
    QString text = QString::fromLatin1(buffer, result.ptr - buffer);
    // to_chars gives "1700000000" for 1700000000.0, so ".0" is added. Infinity and NaN come out as
    // letters and get no point.
    if (std::isfinite(secondsSince1970) && !text.contains(QLatin1Char('.')))
        text += QStringLiteral(".0");
    return text;
}

QUrl DeepLink::url(const Date &date) {
    return QUrl(QStringLiteral("%1://%2/").arg(QLatin1String(scheme), QLatin1String(host)) +
                numberText(date.timeIntervalSince1970()));
}

namespace {

// The last path component as URLs have it: trailing slashes do not count, and a path of slashes
// alone is the component "/".
QString lastPathComponent(const QUrl &url) {
    QString path = url.path(QUrl::FullyDecoded);
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    if (path == QLatin1String("/"))
        return path;
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

} // namespace

std::optional<double> DeepLink::secondsSince1970(const QUrl &url) {
    const QByteArray component = lastPathComponent(url).toUtf8();
    // strtod would skip leading white space by itself, so it is refused here.
    if (component.isEmpty() || std::isspace(static_cast<unsigned char>(component.front())))
        return std::nullopt;
    // The C locale makes '.' the decimal point whatever the user's locale is. It is made once and
    // kept for the life of the process.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    char *end = nullptr;
    const double value = strtod_l(component.constData(), &end, cLocale);
    // Text left after the number, as in "12.5x", means the component is not a date.
    if (end != component.constData() + component.size())
        return std::nullopt;
    return value;
}

bool DeepLink::matches(const QUrl &url, const Date &date) {
    const auto seconds = secondsSince1970(url);
    return seconds && *seconds == date.timeIntervalSince1970();
}

bool DeepLink::handleDeepLink(const QUrl &url) {
    if (url.scheme() != QLatin1String(scheme) || url.host() != QLatin1String(host))
        return false;
    AppFileOpener::setUrl(url);
    return true;
}
