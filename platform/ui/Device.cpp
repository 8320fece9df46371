#include "Device.h"

#include <QString>

#include <atomic>

namespace ui {

namespace {
constexpr int fromEnvironment = -1;
std::atomic<int> configured{fromEnvironment};
} // namespace

Device::Idiom Device::idiom() {
    if (const int idiom = configured.load(); idiom != fromEnvironment)
        return Idiom(idiom);
    return qEnvironmentVariable("LUMQUIST_IDIOM").compare(QLatin1String("pad"), Qt::CaseInsensitive) == 0
               ? Idiom::Pad
               : Idiom::Phone;
}

void Device::setIdiom(std::optional<Idiom> idiom) { configured = idiom ? int(*idiom) : fromEnvironment; }

} // namespace ui
