/*
 * Asks xdg-mime for the desktop's default program for a URL scheme, blocking up to a time limit.
 * find runs that query on a user-initiated background queue and hands a yes-or-no answer back on
 * the main queue. No answer counts as yes. An empty answer counts as no, unless the scheme is http
 * or https and a fallback browser is found.
 */
#include "DesktopHandlers.h"

#include "DispatchQueue.h"

#include <QLoggingCategory>
#include <QProcess>
#include <QStandardPaths>

Q_LOGGING_CATEGORY(lcDesktopHandlers, "lumquist.ui.handlers")

namespace ui {

namespace {

// With no program named for web links, the desktop's opener still tries the browser the user or
// the system chose: $BROWSER, then the x-www-browser and www-browser alternatives.
bool hasFallbackBrowser(const QString &scheme) {
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return false;
    return !qEnvironmentVariableIsEmpty("BROWSER") ||
           !QStandardPaths::findExecutable(QStringLiteral("x-www-browser")).isEmpty() ||
           !QStandardPaths::findExecutable(QStringLiteral("www-browser")).isEmpty();
}
} // namespace

std::optional<QString> DesktopHandlers::handlerFor(const QString &scheme, std::chrono::milliseconds limit) {
    // Asked of xdg-mime directly, no shell between.
    QProcess process;
    process.start(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"),
                                               QStringLiteral("x-scheme-handler/") + scheme});
    // On timeout the child is killed and waited for before returning, so it is not left running.
    if (!process.waitForFinished(int(limit.count()))) {
        qCInfo(lcDesktopHandlers) << "no answer from xdg-mime:" << process.errorString();
        process.kill();
        process.waitForFinished();
        return std::nullopt;
    }
    // A crash or a nonzero exit code gives no value, the same as a timeout.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        qCInfo(lcDesktopHandlers) << "xdg-mime failed with status" << process.exitCode();
        return std::nullopt;
    }
    // Trimmed, so an output of only a newline becomes the empty string that means no handler.
    return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
}

void DesktopHandlers::find(const QString &scheme, std::function<void(bool mayOpen)> answer,
                           std::chrono::milliseconds limit) {
    DispatchQueue::global(QualityOfService::UserInitiated)
        .async([scheme, answer = std::move(answer), limit]() mutable {
            const std::optional<QString> handler = handlerFor(scheme, limit);
            // No value gives true; a non-empty name gives true; an empty name gives true only for
            // a web scheme with a fallback browser.
            const bool mayOpen = !handler || !handler->isEmpty() || hasFallbackBrowser(scheme);
            DispatchQueue::main().async([answer = std::move(answer), mayOpen] { answer(mayOpen); });
        });
}

} // namespace ui
