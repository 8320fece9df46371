/*
 * Defines the av diagnostics logging category that the header declares.
 */
#include "AvLogging.h"

Q_LOGGING_CATEGORY(lcAv, "lumquist.av")
