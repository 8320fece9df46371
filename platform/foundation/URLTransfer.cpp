#include "URLTransfer.h"

#include <curl/curl.h>

#include <mutex>

struct URLTransfer::Impl {
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl{curl_easy_init(), &curl_easy_cleanup};
    std::function<bool(const char *, size_t)> receive;
    std::function<bool()> stop;
    char message[CURL_ERROR_SIZE] = {};

    static size_t collect(char *data, size_t size, size_t count, void *userdata) {
        const size_t bytes = size * count;
        // Anything but `bytes` ends the transfer with an error.
        return static_cast<Impl *>(userdata)->receive(data, bytes) ? bytes : 0;
    }

    static int progress(void *userdata, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
        return static_cast<Impl *>(userdata)->stop() ? 1 : 0;
    }
};

void URLTransfer::initialiseLibrary() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

URLTransfer::URLTransfer(const QByteArray &url, const char *protocols, qint64 maximumBytes,
                         std::function<bool(const char *, size_t)> receive, std::function<bool()> stop) {
    initialiseLibrary();
    d = std::make_unique<Impl>();
    d->receive = std::move(receive);
    d->stop = std::move(stop);
    CURL *handle = d->curl.get();
    if (!handle)
        return;
    const bool secure = url.left(url.indexOf(':')).toLower() == "https";
    curl_easy_setopt(handle, CURLOPT_URL, url.constData());
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, protocols);
    curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, secure ? "https" : "http,https");
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(handle, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(maximumBytes));
    curl_easy_setopt(handle, CURLOPT_USERAGENT, "Lumquist");
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &Impl::collect);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, d.get());
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, d->message);
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, &Impl::progress);
    curl_easy_setopt(handle, CURLOPT_XFERINFODATA, d.get());
}

URLTransfer::~URLTransfer() = default;

void *URLTransfer::handle() const {
    return d->curl.get();
}

int URLTransfer::perform() {
    if (!d->curl)
        return CURLE_FAILED_INIT;
    d->message[0] = '\0';
    return curl_easy_perform(d->curl.get());
}

QString URLTransfer::errorText(int code) const {
    return QString::fromUtf8(d->message[0] ? d->message : curl_easy_strerror(CURLcode(code)));
}

long URLTransfer::responseCode() const {
    long status = 0;
    if (d->curl)
        curl_easy_getinfo(d->curl.get(), CURLINFO_RESPONSE_CODE, &status);
    return status;
}
