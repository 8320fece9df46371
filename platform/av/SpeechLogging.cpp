/*
 * Defines the logging category for the speech code's warnings.
 */
#include "SpeechLogging.h"

Q_LOGGING_CATEGORY(lcSpeech, "lumquist.speech")
