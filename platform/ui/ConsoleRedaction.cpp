/*
 * Keeps one process-wide redaction state behind a mutex. The constructor stores the forms to hide
 * and installs handle as Qt's message handler. handle rewrites each message and passes it to the
 * handler that was there before. The destructor puts that handler back. Calls into Qt's logging
 * and to the previous handler are made outside the lock.
 */
#include "ConsoleRedaction.h"

#include <QMutex>

#include <algorithm>
#include <cstdio>

namespace ui {

namespace {
struct Redaction {
    QMutex mutex;
    QStringList hidden;
    QString shown;
    QtMessageHandler previous = nullptr;
};

Redaction &redaction() {
    static Redaction instance;
    return instance;
}
} // namespace

ConsoleRedaction::ConsoleRedaction(QStringList hidden, QString shown) {
    Redaction &state = redaction();
    {
        QMutexLocker locker(&state.mutex);
        // The longest first, so that no form is left half shown inside a longer one.
        std::sort(hidden.begin(), hidden.end(),
                  [](const QString &a, const QString &b) { return a.size() > b.size(); });
        // Empty strings are dropped, so only real forms are replaced.
        hidden.removeAll(QString());
        state.hidden = std::move(hidden);
        state.shown = std::move(shown);
    }
    // Installed before previous is stored: a message logged in that gap finds no previous handler
    // and is printed to stderr directly.
    const QtMessageHandler previous = qInstallMessageHandler(&ConsoleRedaction::handle);
    QMutexLocker locker(&state.mutex);
    state.previous = previous;
}

ConsoleRedaction::~ConsoleRedaction() {
    Redaction &state = redaction();
    QtMessageHandler previous = nullptr;
    {
        QMutexLocker locker(&state.mutex);
        previous = state.previous;
    }
    qInstallMessageHandler(previous);
    QMutexLocker locker(&state.mutex);
    state.hidden.clear();
}

void ConsoleRedaction::handle(QtMsgType type, const QMessageLogContext &context, const QString &message) {
    Redaction &state = redaction();
    QString text = message;
    QtMessageHandler previous = nullptr;
    {
        QMutexLocker locker(&state.mutex);
        // Forms are replaced longest first: with hidden {"abc", "ab"} and shown "***", "xabcx"
        // becomes "x***x", where "ab" first would leave "x***cx".
        for (const QString &hidden : std::as_const(state.hidden))
            text.replace(hidden, state.shown);
        previous = state.previous;
    }
    // Called outside the lock, so a previous handler that logs again does not wait on the mutex.
    if (previous)
        previous(type, context, text);
    else
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, text)));
}

} // namespace ui
