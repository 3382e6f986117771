// Frames from the broker's servers, read as a connection reads its stream: the body length, the
// 44-byte header and the body. Every header reads back to its bytes, and a frame completed for
// sending reads as the same frame with only the connection's own fields changed. The same frames
// then go through the main-server connection's rules and segment join as a mix of requests going
// out and frames coming in: a frame is taken only as the rules allow, a joined reply is always
// every segment of its reply, never a part, and a frame that follows the replies whole (as a
// keyed connection requires) never makes the join drop one. Each frame is also opened as the
// dialog opens a received frame, under a session key: an arbitrary sealed body never opens; a body
// sealed under the frame's header opens to its bytes once, and not under a header changed in a
// field it is bound to (any other change leaves it good).

#include "FuzzSupport.h"
#include "IZelCrypto.h"
#include "Pelion/frames/ConnMsgTTbl.h"
#include "Pelion/frames/ReceivedFrame.h"
#include "Pelion/frames/ReplyRules.h"
#include "Pelion/frames/SegmentJoin.h"
#include "Pelion/frames/ServerPacket.h"
#include "ServerPacketHeader.h"
#include "ZelCommon/packet/PacketData.h"
#include "ZelCommon/system/ModuleLoader.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <tuple>

namespace {

using Key = std::tuple<uint16_t, uint32_t, uint16_t>; // sequence, TR, request key

// What a reply of one key has shown so far.
struct ReplyModel {
    bool open = false;
    bool broken = false; // dropped: another reply of its sequence came while it was open
    std::string bodies;
};

// Frames whose client-kind byte (not read in replies) has its low bit set are requests going out
// (one of TR 11 keys the connection), the others frames coming in.
void FollowConnection(const std::vector<std::pair<const uint8_t*, size_t>>& frames) {
    constexpr size_t kHeader = ServerPacketHeader::kSize;
    // The shipped real-time rows: the order and fill reports.
    static const CConnMsgTTbl table = [] {
        CConnMsgTTbl rows;
        rows.AddRealtimeRows("190082 82\n190083 83\n190084 84\n190085 85\n");
        return rows;
    }();
    CReplyRules rules;
    CSegmentJoin join;
    std::map<uint16_t, std::pair<uint32_t, uint16_t>> waiting;
    std::map<Key, ReplyModel> replies;
    bool keyed = false;
    for (const auto& [frame, length] : frames) {
        ServerPacketHeader header;
        FUZZ_CHECK(ServerPacketHeader::Read(frame, length, header));
        if (header.clientKind & 1) {
            rules.Sent(header);
            waiting[header.sequence] = {header.trNumber, header.requestKey};
            keyed = keyed || header.trNumber == 11;
            continue;
        }
        FUZZ_CHECK(rules.Keyed() == keyed);
        const CReplyRules::Verdict verdict = rules.Judge(header, &table);
        const auto asked = waiting.find(header.sequence);
        const bool pushed = asked == waiting.end() && header.trNumber >= 190082 && header.trNumber <= 190085;
        const bool plainRefused = keyed && header.encrypted != 1 && !CReplyRules::MayComePlain(header.trNumber);
        FUZZ_CHECK((verdict == CReplyRules::Verdict::Plain) == plainRefused);
        FUZZ_CHECK((verdict == CReplyRules::Verdict::PushedBeforeTheKey) == (pushed && !keyed));
        // The connection ends.
        if (verdict == CReplyRules::Verdict::Plain || verdict == CReplyRules::Verdict::PushedBeforeTheKey) return;
        if (asked == waiting.end()) {
            FUZZ_CHECK((verdict == CReplyRules::Verdict::Take) == pushed);
        } else {
            const bool its = asked->second == std::make_pair(header.trNumber, header.requestKey);
            FUZZ_CHECK((verdict == CReplyRules::Verdict::Take) == its);
            if (its && header.moreSegments == 0) waiting.erase(asked);
        }
        if (verdict != CReplyRules::Verdict::Take) continue;

        const Key key{header.sequence, header.trNumber, header.requestKey};
        bool intruded = false;
        for (auto& [other, model] : replies)
            if (std::get<0>(other) == header.sequence && other != key && model.open && !model.broken) {
                model.broken = true;
                intruded = true;
            }
        ReplyModel& model = replies[key];
        if (!model.open) model = ReplyModel{true, false, {}};
        model.broken = model.broken || intruded;
        model.bodies.append(reinterpret_cast<const char*>(frame) + kHeader, length - kHeader);

        std::vector<uint8_t> out;
        std::vector<uint8_t> bytes(frame, frame + length);
        // A frame that keeps to a stream of whole replies (what a keyed connection takes) never
        // makes the join drop a reply.
        const bool follows = join.Follows(bytes);
        const CSegmentJoin::Result result = join.Add(std::move(bytes), out);
        FUZZ_CHECK(!follows || (result != CSegmentJoin::Result::Dropped && join.Dropped().empty()));
        FUZZ_CHECK(join.OpenKeys() <= CSegmentJoin::kMaxOpenKeys && join.PassedOverKeys() <= CSegmentJoin::kMaxOpenKeys);
        FUZZ_CHECK(join.OpenBytes() <= CSegmentJoin::kMaxOpenBytes);
        if (result == CSegmentJoin::Result::Error) return; // the connection ends
        if (result == CSegmentJoin::Result::Complete) {
            // Nothing partial: the whole reply, from a segment that began it to its last one.
            FUZZ_CHECK(header.moreSegments == 0 && !model.broken);
            ServerPacketHeader joined;
            FUZZ_CHECK(ServerPacketHeader::Read(out.data(), out.size(), joined));
            FUZZ_CHECK((Key{joined.sequence, joined.trNumber, joined.requestKey}) == key);
            FUZZ_CHECK(std::string(out.begin() + kHeader, out.end()) == model.bodies);
        }
        if (header.moreSegments == 0) model = ReplyModel{};
    }
}

// The two ends of a session: the server seals, the client opens (each object keeps its count
// and its mark across inputs, as a long session would).
struct Session {
    CModuleObject<IZelCrypto> server, client;
    std::string key;
};

Session& Keyed() {
    static Session session;
    return session;
}

ReceivedFrame::Outcome Open(const std::string& frame, std::string& plain) {
    Session& s = Keyed();
    return ReceivedFrame::Decode(reinterpret_cast<const uint8_t*>(frame.data()), frame.size(), s.client.Get(),
                                 reinterpret_cast<const uint8_t*>(s.key.data()), nullptr, plain);
}

// A received frame of any header and body, then its body sealed under its header.
void OpenUnderHeader(const uint8_t* frame, size_t length, uint8_t pick) {
    constexpr size_t kHeader = ServerPacketHeader::kSize;
    Session& s = Keyed();
    const std::string received(reinterpret_cast<const char*>(frame), length);
    ServerPacketHeader header;
    FUZZ_CHECK(ServerPacketHeader::Read(frame, length, header));
    std::string plain;
    const ReceivedFrame::Outcome outcome = Open(received, plain);
    if (header.encrypted == 1) {
        FUZZ_CHECK(outcome == ReceivedFrame::DecryptionError);
    } else {
        FUZZ_CHECK(outcome == (header.compressed == 1 ? ReceivedFrame::DecompressionError : ReceivedFrame::Plain));
        FUZZ_CHECK(plain == received);
    }

    header.encrypted = 1;
    header.compressed = 0;
    header.decryptedLength = uint32_t(length - kHeader);
    std::string own(kHeader, '\0');
    header.Write(reinterpret_cast<uint8_t*>(own.data()));
    std::string sealed;
    FUZZ_CHECK(CServerPacket::SealBody(s.server.Get(), s.key, reinterpret_cast<const uint8_t*>(own.data()),
                                       frame + kHeader, length - kHeader, sealed));
    // One header byte changed: bound fields are bytes 0, 1, 4 to 15 and 32 to 43.
    std::string moved = own;
    const size_t at = pick % kHeader;
    moved[at] = char(moved[at] ^ (pick / kHeader % 255 + 1));
    const bool bound = at < 2 || (at >= 4 && at < 16) || at >= 32;
    std::string opened;
    if (at == ServerPacketHeader::kEncrypted) {
        // No longer marked sealed: passed on as it is, for the connection's rules to refuse.
        FUZZ_CHECK(Open(moved + sealed, opened) == ReceivedFrame::Plain && opened == moved + sealed);
    } else if (bound) {
        FUZZ_CHECK(Open(moved + sealed, opened) == ReceivedFrame::DecryptionError);
    }
    const std::string& taken = bound ? own : moved;
    FUZZ_CHECK(Open(taken + sealed, opened) == ReceivedFrame::Plain);
    FUZZ_CHECK(opened == taken + received.substr(kHeader));
    // Once only.
    FUZZ_CHECK(Open(taken + sealed, opened) == ReceivedFrame::DecryptionError);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Session& s = Keyed();
    const std::string bin = std::string(ZEL_BINARY_DIR) + "/Bin";
    FUZZ_CHECK(s.server.Create("ZelCrypto", bin) && s.client.Create("ZelCrypto", bin));
    uint8_t *key = nullptr, *companion = nullptr;
    int keyLength = 0, companionLength = 0;
    FUZZ_CHECK(s.client->DeriveSessionKey(reinterpret_cast<const uint8_t*>("user"), 4, &key, &keyLength, &companion,
                                          &companionLength));
    s.key.assign(reinterpret_cast<char*>(key), size_t(keyLength));
    s.client->FreeBuffer(key);
    s.client->FreeBuffer(companion);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    constexpr size_t kPrefix = ServerPacketHeader::kLengthSize, kHeader = ServerPacketHeader::kSize;
    CSendSequence sequence;
    std::vector<std::pair<const uint8_t*, size_t>> frames;
    size_t at = 0;
    while (size - at >= kPrefix) {
        uint32_t bodyLength = 0;
        if (!CServerPacket::ReadBodyLength(data + at, bodyLength)) break; // the connection ends
        FUZZ_CHECK(bodyLength <= CServerPacket::kMaxBodyLength);
        if (size - at - kPrefix < kHeader + bodyLength) break; // waits for more
        const uint8_t* frame = data + at + kPrefix;
        const size_t length = kHeader + bodyLength;
        at += kPrefix + length;
        frames.emplace_back(frame, length);

        ServerPacketHeader header;
        FUZZ_CHECK(ServerPacketHeader::Read(frame, length, header));
        uint8_t written[kHeader];
        header.Write(written);
        FUZZ_CHECK(std::memcmp(written, frame, kHeader) == 0);
        FUZZ_CHECK(CServerPacket::TrNumber(CServerPacket::TrText(header.trNumber)) == header.trNumber);
        OpenUnderHeader(frame, length, uint8_t(at + bodyLength));

        for (bool fileServer : {false, true}) {
            std::vector<uint8_t> wire =
                CServerPacket::CompleteFrame(frame, length, 0x7F000001, sequence, fileServer);
            FUZZ_CHECK(wire.size() == kPrefix + length);
            uint32_t wireBody = 0;
            FUZZ_CHECK(CServerPacket::ReadBodyLength(wire.data(), wireBody) && wireBody == bodyLength);
            ServerPacketHeader sent;
            FUZZ_CHECK(ServerPacketHeader::Read(wire.data() + kPrefix, length, sent));
            FUZZ_CHECK(sent.localAddress == 0x7F000001 && sent.sequence >= 1 && sent.sequence <= 0xFFFE);
            FUZZ_CHECK(sent.trNumber == header.trNumber && sent.errorCode == header.errorCode &&
                       sent.uncompressedLength == header.uncompressedLength);
            FUZZ_CHECK(std::memcmp(wire.data() + kPrefix + kHeader, frame + kHeader, bodyLength) == 0);
        }
    }
    FUZZ_CHECK(ServerPacketHeader::Read(data, size, *std::make_unique<ServerPacketHeader>()) ==
               (size >= kHeader));
    FollowConnection(frames);

    // The header of a request from texts a form supplies.
    fuzz::Pieces pieces(data, size);
    const std::string tr(pieces.Next()), user(pieces.Next());
    CPacketData packet;
    CServerPacket::WriteHeader(packet, tr, 0x1234, size % 2, static_cast<uint32_t>(size),
                               static_cast<int>(size % 3), user);
    ServerPacketHeader request;
    FUZZ_CHECK(packet.GetLength() == static_cast<int32_t>(kHeader));
    FUZZ_CHECK(ServerPacketHeader::Read(packet.GetData(), kHeader, request));
    FUZZ_CHECK(request.trNumber == CServerPacket::TrNumber(tr));
    FUZZ_CHECK(std::memcmp(request.userId, user.data(),
                           std::min(user.size(), ServerPacketHeader::kUserIdSize)) == 0);
    return 0;
}
