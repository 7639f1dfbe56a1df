// libFuzzer target for the channel codec: any bytes, decoded as a message, a method
// call and a reply envelope. Decoding must never crash, trip a sanitizer or allocate
// beyond what the input can hold (the run script sets -malloc_limit_mb); whatever
// decodes must encode and decode again to an equal value.

#include "channel/codec.h"
#include "channel/method_codec.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace vidora::channel;

namespace {

[[noreturn]] void mismatch(const char *what)
{
    std::fprintf(stderr, "round trip changed a %s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));

    if (const auto value = decodeMessage(bytes)) {
        const auto again = decodeMessage(encodeMessage(*value));
        if (!again || !(*again == *value))
            mismatch("message");
        (void)toDebugText(*value);
    }
    if (const auto call = decodeMethodCall(bytes)) {
        const auto again = decodeMethodCall(encodeMethodCall(*call));
        if (!again || again->method != call->method || !(again->arguments == call->arguments))
            mismatch("method call");
    }
    if (const auto response = decodeEnvelope(bytes)) {
        const auto again = decodeEnvelope(encodeResponse(*response));
        if (!again || !(*again == *response))
            mismatch("reply envelope");
    }
    return 0;
}
