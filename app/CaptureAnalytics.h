#pragma once

#include <QString>

// The usage events that carry parameters. Lengths count user-perceived characters.
class CaptureAnalytics {
public:
    CaptureAnalytics() = delete;

    static void readText(const QString &languageCode, const QString &text);
    static void translateText(const QString &languageCode);
    static void capturedText(const QString &text);
    static void evaluatedApp(int rating);
};
