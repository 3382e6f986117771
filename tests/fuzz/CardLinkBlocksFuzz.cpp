// The reader's replies from any bytes on the port: the block and reply readers end (a silent port
// is a time-out), never give a reply over its limit, and an APDU exchange never reads past the
// reply it got.

#include "FuzzSupport.h"
#include "Blocks.h"
#include "Reader.h"

namespace {

// The port's input is the fuzz bytes; what the library writes is dropped.
class GivenBytes final : public cardlink::ByteLink {
public:
    GivenBytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    int Write(const uint8_t*, size_t) override { return 0; }
    bool ReadByte(uint8_t& byte) override {
        if (at_ >= size_)
            return false;
        byte = data_[at_++];
        return true;
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    {
        GivenBytes link(data, size);
        cardlink::Bytes reply;
        bool again = false;
        const int rc = cardlink::ReceiveReply(link, reply, again);
        FUZZ_CHECK(reply.size() <= cardlink::kMaxReply);
        FUZZ_CHECK(rc <= 0);
        FUZZ_CHECK(!again || reply.empty());
    }
    {
        GivenBytes link(data, size);
        cardlink::ApduResponse response;
        const int rc = cardlink::ExchangeApdu(link, {0x00, 0xB2, 0x00, 0x06}, {}, 8, response);
        FUZZ_CHECK(rc <= 0);
        FUZZ_CHECK(response.data.size() + 3 <= cardlink::kMaxReply);
        bool present = false;
        FUZZ_CHECK(cardlink::CardStatus(link, present) <= 0);
    }
    return 0;
}
