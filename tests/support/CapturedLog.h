#pragma once

#include <QStringList>
#include <QtGlobal>

// The console lines (Qt's log) written while it lives, in place of printing them. One at a time.
class CapturedLog {
public:
    CapturedLog();
    ~CapturedLog();
    CapturedLog(const CapturedLog &) = delete;
    CapturedLog &operator=(const CapturedLog &) = delete;

    QStringList lines() const;
    // The lines that contain `text`.
    QStringList linesContaining(const QString &text) const;

private:
    QtMessageHandler previous;
};
