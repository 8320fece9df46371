#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <chrono>
#include <functional>

// One transfer from an http, https or file URL, the only way the program reads one. Web addresses
// go through libcurl, set up as every download of the program is: at most five redirects, none
// from https to another scheme nor to a file, certificates and host names checked, no signals
// (several threads transfer at once), the program's user agent, an HTTP error status as a failure.
// A file URL names a regular file on this machine (anything else is refused, so a pipe or a device
// cannot hold a transfer open), read on a thread of its own: a read that blocks (a stalled network
// mount) is left behind once a limit passes, so the limits hold whatever the source does.
class URLTransfer {
public:
    // A zero duration sets no limit; the size limit always holds.
    struct Limits {
        qint64 maximumBytes = 0;
        std::chrono::milliseconds connectTimeout{0};
        // No byte for this long: the transfer has stalled.
        std::chrono::milliseconds stallTimeout{0};
        // The whole transfer, from start to end.
        std::chrono::milliseconds deadline{0};
    };

    struct Handlers {
        // Each piece of the body as it arrives; answering false ends the transfer (Refused).
        std::function<bool(QByteArrayView)> receive;
        // After each piece: the bytes so far and the size the source announced (-1 when unknown).
        std::function<void(qint64 received, qint64 expected)> progress;
        // Asked at least every 100 ms while the transfer runs, whatever the source does (the limits
        // are checked as often); answering true ends it (Cancelled).
        std::function<bool()> cancelled;
    };

    enum class Outcome {
        Done,
        Unsupported, // not an http, https or local file URL, or redirected to a scheme refused
        Failed,      // unreachable, unreadable, refused by TLS…
        HTTPStatus,  // the server answered a status other than 2xx
        TimedOut,    // past the deadline or the connect timeout
        Stalled,
        TooLarge,
        Refused, // the receiver ended it
        Cancelled,
    };

    struct Result {
        Outcome outcome = Outcome::Done;
        // The HTTP status of the answer; 0 without one.
        long httpStatus = 0;
        // What went wrong, without the URL (it may carry a secret); empty when done.
        QString error;
    };

    URLTransfer(QByteArray url, Limits limits, Handlers handlers);

    // Blocking; runs the handlers on the calling thread.
    Result perform() const;

    // libcurl's process-wide set-up, done once; a transfer does it on first use too.
    static void initialiseLibrary();

private:
    Result performWeb() const;
    Result performFile() const;

    QByteArray url;
    Limits limits;
    Handlers handlers;
};
