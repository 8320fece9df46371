#pragma once

#include <QString>

// Where the app keeps its files, after the XDG base directories. Each can be moved by a variable of
// our own, which tests use to give every run a folder of its own:
//   data    LUMQUIST_DATA_DIR    or $XDG_DATA_HOME/lumquist   (preferences databases, models)
//   state   LUMQUIST_STATE_DIR   or $XDG_STATE_HOME/lumquist  (usage events, crash reports)
//   runtime LUMQUIST_RUNTIME_DIR or $XDG_RUNTIME_DIR/lumquist (sockets)
class AppDirectories {
public:
    static QString data();
    static QString state();
    static QString runtime();
};
