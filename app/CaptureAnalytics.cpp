/*
 * Sends four usage events, each with a fixed name and its parameters. Language codes go as text,
 * and text lengths and the rating go as 64-bit integers.
 */
#include "CaptureAnalytics.h"

#include "Text.h"
#include "UsageEvents.h"

void CaptureAnalytics::readText(const QString &languageCode, const QString &text) {
    // The length counts user-perceived characters, so an emoji made of several code units counts
    // once.
    UsageEvents::send(QStringLiteral("read_text"),
                      AnalyticsParameters{{QStringLiteral("language"), languageCode},
                                          {QStringLiteral("length"), qint64(Text::length(text))}});
}

void CaptureAnalytics::translateText(const QString &languageCode) {
    UsageEvents::send(QStringLiteral("translate_text"),
                      AnalyticsParameters{{QStringLiteral("language"), languageCode}});
}

void CaptureAnalytics::capturedText(const QString &text) {
    UsageEvents::send(QStringLiteral("captured_text"),
                      AnalyticsParameters{{QStringLiteral("length"), qint64(Text::length(text))}});
}

void CaptureAnalytics::evaluatedApp(int rating) {
    UsageEvents::send(QStringLiteral("evaluated_app"),
                      AnalyticsParameters{{QStringLiteral("rating"), qint64(rating)}});
}
