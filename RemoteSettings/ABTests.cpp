/*
 * Joins experiment identifiers into one bar-fenced analytics user property and stops the program
 * when that text is too long. It also prints the installation's auth token after a forced refresh.
 * The single instance holds nothing.
 */
#include "ABTests.h"

#include "Analytics.h"
#include "Console.h"
#include "Installations.h"
#include "Text.h"

namespace {
constexpr qsizetype maximumExperimentsLength = 36;
}

ABTests &ABTests::shared() {
    static ABTests instance;
    return instance;
}

void ABTests::trigger(const QStringList &identifiers) const {
    // Starts and ends with a bar, so every identifier is fenced on both sides: {"sb", "ab"} gives
    // "|sb|ab|", 7 characters, and an empty list gives "|".
    QString joined = QStringLiteral("|");
    for (const QString &identifier : identifiers)
        joined += identifier + u'|';
    Console::print(QStringLiteral("Compatible experiments: ") + joined);
    if (Text::length(joined) > maximumExperimentsLength)
        Console::fatalError(QStringLiteral("Experiment keys can't have more than 36 characters"));
    Analytics::setUserProperty(joined, QStringLiteral("participating_tests"));
}

void ABTests::printTestDevice() const {
    Installations::installations().authTokenForcingRefresh(
        true, [](const std::optional<InstallationsAuthTokenResult> &result,
                 const std::optional<ServiceError> &error) {
            if (error)
                Console::print(QStringLiteral("Error fetching token: ") + error->description());
            else if (result)
                Console::print(QStringLiteral("Installation auth token: ") + result->authToken);
        });
}
