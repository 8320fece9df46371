#pragma once

#include <QString>

// Diagnostic lines for the console (standard output), one whole line at a time from any thread.
class Console {
public:
    static void print(const QString &line);
};
