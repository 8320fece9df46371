#pragma once

#include <QLoggingCategory>

// The speech stand-in's diagnostics (lumquist.speech).
Q_DECLARE_LOGGING_CATEGORY(lcSpeech)
