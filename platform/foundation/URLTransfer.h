#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <functional>
#include <memory>

// One transfer from a URL, set up as every download of the program is: at most five redirects,
// none from https to another scheme, certificates and host names checked, no signals (several
// threads transfer at once), a size limit and the program's user agent. The body goes to
// `receive` as it arrives, which ends the transfer by answering false; `stop` is asked about once
// a second while it runs and ends it by answering true. Options of a caller's own (time limits)
// are set on `handle()` before `perform()`.
class URLTransfer {
public:
    // `protocols` as libcurl names them, comma-separated ("http,https").
    URLTransfer(const QByteArray &url, const char *protocols, qint64 maximumBytes,
                std::function<bool(const char *, size_t)> receive, std::function<bool()> stop);
    ~URLTransfer();
    URLTransfer(const URLTransfer &) = delete;
    URLTransfer &operator=(const URLTransfer &) = delete;

    // libcurl's easy handle; null when libcurl could not start a transfer.
    void *handle() const;
    // Runs the transfer; answers libcurl's result code.
    int perform();
    // What went wrong with `code`, as libcurl words it.
    QString errorText(int code) const;
    // The HTTP status of the answer; 0 without one.
    long responseCode() const;

    // libcurl's process-wide set-up, done once; a transfer does it on first use too.
    static void initialiseLibrary();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
