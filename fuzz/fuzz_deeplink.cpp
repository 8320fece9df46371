// The deep-link intake, on any text handed to the app as a URL.
#include "AppFileOpener.h"
#include "DeepLink.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    for (const QUrl &url : {QUrl(text), QUrl::fromUserInput(text)}) {
        if (const auto seconds = DeepLink::secondsSince1970(url))
            DeepLink::matches(url, Date::fromTimeIntervalSince1970(*seconds));
        DeepLink::handleDeepLink(url);
    }
    AppFileOpener::setUrl(std::nullopt);
    return 0;
}
