// The CA's replies (and, for the demo CA, the requests) and the directory's LDAP messages: any
// bytes decode or fail cleanly, and a message that decodes is written back the same by the side
// that writes it.

#include "Codec/CaMessage.h"
#include "Codec/Ldap.h"
#include "ToolkitDerFuzz.h"

using namespace ulmar::der;

namespace {

template <Side reader, Side writer> void Messages(const uint8_t* data, size_t size) {
    fuzz::DecodeAndRecode<CaMessage>(
        data, size, [] { return CaMessage(reader); }, [](CaMessage& message) { message.body->side = writer; });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Messages<Side::Client, Side::Authority>(data, size);
    Messages<Side::Authority, Side::Client>(data, size);
    const std::vector<unsigned char> input(data, data + size);
    LDAPMessage message;
    fuzz::DecodeOnly(input, [] { return LDAPMessage(); }, message);
    return 0;
}
