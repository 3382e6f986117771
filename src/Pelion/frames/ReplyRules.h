#pragma once
// What the main-server connection takes from the server. Once the session key has gone out on a
// connection (TR 11), every frame must come sealed, except the few types of kPlainTypes that
// may come in the clear: the TR, sequence, request key and window travel in the clear header and
// the body layouts are public, so a plain frame is one that anybody on the way could have
// written. And every frame answers a request still waiting for its reply (same sequence, TR and
// request key), unless the server sends its type on its own: a real-time row of the TR table,
// which Data/Realconfig.cfg fills. Such a frame comes only sealed on a keyed connection.

#include "ServerPacketHeader.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

class CConnMsgTTbl;

class CReplyRules {
public:
    enum class Verdict {
        Take,
        // Not sealed on a keyed connection: the connection ends, as after a frame failing its tag.
        Plain,
        // Of a pushed type, answering no request, before the key: the connection ends as for Plain.
        PushedBeforeTheKey,
        // Its sequence names a waiting request of another TR or request key: the frame is dropped
        // before the key; on a keyed connection it ends the connection.
        NotItsRequest,
        // It answers no waiting request and is of no pushed type: as NotItsRequest.
        Unasked,
    };

    // Whether frames of the TR may come in the clear on a keyed connection.
    static bool MayComePlain(uint32_t tr);
    // Whether the server sends frames of the TR without a request: the TR is a real-time row of
    // the table (none without a table).
    static bool Pushed(const CConnMsgTTbl* table, uint32_t tr);

    // A request going out: its header as the connection completed it (sequence written). A
    // session key (TR 11) keys the connection from now on.
    void Sent(const ServerPacketHeader& request);
    // Judges one received frame (a segment of a reply) against the connection's TR table. The
    // last segment of a reply (more-segments flag 0) that is taken settles its request.
    Verdict Judge(const ServerPacketHeader& frame, const CConnMsgTTbl* table);
    bool Keyed() const;
    size_t Waiting() const;

    // The packet-log line of a verdict other than Take, or of another fault of a frame.
    static std::string Describe(Verdict verdict, const ServerPacketHeader& frame);
    static std::string Describe(const char* what, const ServerPacketHeader& frame);

private:
    struct Request {
        uint32_t tr;
        uint16_t key;
    };
    // Sent runs on the owner's thread, Judge on the receive thread.
    mutable std::mutex m_lock;
    // By sequence: a connection's sequences run 1 to 65534, so this never holds more.
    std::unordered_map<uint16_t, Request> m_waiting;
    bool m_bKeyed = false;
};
