/*
 * LUMQUIST_IDIOM set to "pad" in any case gives Pad; anything else gives Phone.
 */
#include "Device.h"

#include <QString>

namespace ui {

Device::Idiom Device::idiom() {
    return qEnvironmentVariable("LUMQUIST_IDIOM").compare(QLatin1String("pad"), Qt::CaseInsensitive) == 0
               ? Idiom::Pad
               : Idiom::Phone;
}

} // namespace ui
