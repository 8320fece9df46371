#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace ui {

// While it lives, every message logged (from any thread) shows each of `hidden` as `shown`, then
// goes on to the handler that was installed before. For calls into Qt that name what they were
// given when they fail, where that holds the user's text. One at a time, on the main thread.
class ConsoleRedaction {
public:
    ConsoleRedaction(QStringList hidden, QString shown);
    ~ConsoleRedaction();
    ConsoleRedaction(const ConsoleRedaction &) = delete;
    ConsoleRedaction &operator=(const ConsoleRedaction &) = delete;

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message);
};

} // namespace ui
