/*
 * Runs the single fetch-then-activate sequence against the remote-configuration client and reports
 * each outcome on the console. It also turns the client's text values into Booleans and 64-bit
 * integers for the typed lookup in the header. Activation starts only from a successful fetch, and
 * each of the three outcomes ends in one call of the completion.
 */
#include "RemoteSettings.h"

#include "Console.h"
#include "Text.h"

#include <charconv>

namespace {

// As a debugger shows an optional text: Optional("…"), with quotes, backslashes and control
// characters escaped.
QString optionalForm(const QString &text) {
    QString escaped;
    for (const QChar c : text) {
        if (c == u'"' || c == u'\\')
            escaped += u'\\' + QString(c);
        else if (c == u'\n')
            escaped += QStringLiteral("\\n");
        else if (c == u'\r')
            escaped += QStringLiteral("\\r");
        else if (c == u'\t')
            escaped += QStringLiteral("\\t");
        else if (c.unicode() < 0x20)
            escaped += QStringLiteral("\\u{%1}").arg(c.unicode(), 0, 16);
        else
            escaped += c;
    }
    return QStringLiteral("Optional(\"%1\")").arg(escaped);
}

} // namespace

RemoteSettings &RemoteSettings::shared() {
    // Allocated rather than held as a static object, so it is never destroyed and every returned
    // reference stays valid until the process ends.
    static RemoteSettings *const instance =
        new RemoteSettings(RemoteConfig::remoteConfig()); // never released
    return *instance;
}

RemoteSettings::RemoteSettings(RemoteConfig &remoteConfig) : remoteConfig(remoteConfig) {}

void RemoteSettings::fetch(std::function<void()> completion) {
    // Wraps the completion so that an empty function is allowed; each outcome below calls finish
    // once.
    const auto finish = [completion = std::move(completion)] {
        if (completion)
            completion();
    };
    remoteConfig.fetch(expirationDuration, [this, finish](RemoteConfigFetchStatus status,
                                                          const std::optional<ServiceError> &error) {
        if (error) {
            Console::print(QStringLiteral("Failed to fetch scenario: ") + error->localizedDescription);
            finish();
        } else if (status == RemoteConfigFetchStatus::Success) {
            // Activation follows only a successful fetch, and the completion waits for
            // activation's own callback, so when it runs the new values are active or the failure
            // is printed.
            remoteConfig.activate([this, finish](const std::optional<ServiceError> &error) {
                if (error) {
                    Console::print(QStringLiteral("Failed to activate remote configs: ") +
                                   optionalForm(error->localizedDescription));
                } else {
                    Console::print(QStringLiteral("Activate remote configs successfuly"));
                    printAllConfigs();
                }
                finish();
            });
        } else {
            Console::print(QStringLiteral("Failed to fetch scenario with status ") + toString(status));
            finish();
        }
    });
}

void RemoteSettings::printAllConfigs() const {
    const QStringList keys = remoteConfig.allKeys(QString());
    // With no active keys nothing is printed, not even the heading.
    if (keys.isEmpty())
        return;
    // One write, so that the dump stays together among other threads' lines.
    QString dump = QStringLiteral("\nREMOTE CONFIGS:\n");
    for (const QString &key : keys)
        dump += QStringLiteral("    ") + key + QStringLiteral(": ") + remoteConfig.configValue(key) + u'\n';
    Console::print(dump);
}

std::optional<bool> RemoteSettings::booleanValue(const QString &text) {
    // Lower-cased but not trimmed: "TRUE" gives true, " true" gives nothing.
    const QString lowered = Text::lowercased(text);
    if (lowered == u"true" || lowered == u"1")
        return true;
    if (lowered == u"false" || lowered == u"0")
        return false;
    return std::nullopt;
}

std::optional<std::int64_t> RemoteSettings::integerValue(const QString &text) {
    // A lone sign leaves no digits, so "+" and "-" give nothing.
    const qsizetype digitsStart = text.startsWith(u'+') || text.startsWith(u'-') ? 1 : 0;
    if (text.size() == digitsStart)
        return std::nullopt;
    for (qsizetype i = digitsStart; i < text.size(); ++i)
        if (text[i] < u'0' || text[i] > u'9')
            return std::nullopt;
    // After the check every character is an ASCII digit or a leading sign, so the Latin-1 bytes
    // match the text one to one.
    const QByteArray ascii = text.toLatin1();
    // from_chars reads a minus sign but not a plus sign.
    const char *begin = ascii.constData() + (text.startsWith(u'+') ? 1 : 0);
    const char *end = ascii.constData() + ascii.size();
    std::int64_t number = 0;
    const auto [rest, error] = std::from_chars(begin, end, number);
    // Only a range error is left to catch here: "9223372036854775808" gives nothing, while "-17"
    // gives -17.
    if (error != std::errc() || rest != end)
        return std::nullopt; // out of range
    return number;
}
