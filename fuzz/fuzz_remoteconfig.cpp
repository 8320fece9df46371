// The remote configuration's decoders, on any bytes: a delivered body, and the state kept between
// runs, which must encode and decode to the same state.
#include "RemoteConfigState.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    RemoteConfigState::decodeValues(bytes);
    if (const auto state = RemoteConfigState::decode(bytes)) {
        const auto again = RemoteConfigState::decode(state->encode());
        if (!again || again->active != state->active || again->fetched != state->fetched ||
            again->fetchSource != state->fetchSource)
            std::abort();
    }
    return 0;
}
