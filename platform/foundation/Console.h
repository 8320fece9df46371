#pragma once

#include <QString>

// Diagnostic lines for the console (standard output), one whole line at a time from any thread.
class Console {
public:
    static void print(const QString &line);

    // Stops the program over an error that only the program's own code can cause: writes
    // "Fatal error: " and the message to standard error, then aborts (which a crash handler sees).
    [[noreturn]] static void fatalError(const QString &message);
};
