#include "DesktopHandlers.h"

#include "DispatchQueue.h"

#include <QLoggingCategory>
#include <QProcess>

Q_LOGGING_CATEGORY(lcDesktopHandlers, "lumquist.ui.handlers")

namespace ui {

namespace {
constexpr int lookupTimeoutMs = 3000;
}

QString DesktopHandlers::handlerFor(const QString &scheme) {
    // Asked of xdg-mime directly, no shell between.
    QProcess process;
    process.start(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"),
                                               QStringLiteral("x-scheme-handler/") + scheme});
    if (!process.waitForFinished(lookupTimeoutMs)) {
        qCInfo(lcDesktopHandlers) << "no answer from xdg-mime:" << process.errorString();
        process.kill();
        process.waitForFinished();
        return {};
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return {};
    return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
}

void DesktopHandlers::find(const QString &scheme, std::function<void(bool found)> answer) {
    DispatchQueue::global(QualityOfService::UserInitiated)
        .async([scheme, answer = std::move(answer)]() mutable {
            const bool found = !handlerFor(scheme).isEmpty();
            DispatchQueue::main().async([answer = std::move(answer), found] { answer(found); });
        });
}

} // namespace ui
