#pragma once

#include <QString>

// Where the app keeps its files, after the XDG base directories. Each can be moved by a variable of
// our own, which tests use to give every run a folder of its own:
//   data    LUMQUIST_DATA_DIR    or $XDG_DATA_HOME/lumquist   (preferences databases, models)
//   state   LUMQUIST_STATE_DIR   or $XDG_STATE_HOME/lumquist  (usage events, crash reports)
//   runtime LUMQUIST_RUNTIME_DIR or $XDG_RUNTIME_DIR/lumquist (sockets), without XDG_RUNTIME_DIR
//           $TMPDIR/lumquist-<uid>
// The runtime folder holds the lock and the sockets through which the app's parts find each
// other, so it is private: made with mode 0700, or given that mode when it is the user's; one that
// is not the user's own folder (another user's, a symbolic link) is refused, and said so once on
// the console, and the state folder's "runtime" is used instead.
class AppDirectories {
public:
    static QString data();
    static QString state();
    // Made when missing. Empty when no private folder can be had.
    static QString runtime();
    // A file in the runtime folder; empty when there is none.
    static QString runtimeFile(const QString &name);
};
