#pragma once

#include <QLoggingCategory>

// The camera stand-in's diagnostics (lumquist.av).
Q_DECLARE_LOGGING_CATEGORY(lcAv)
