#pragma once
// What the main server seals. Once a session has its key, everything it sends goes under that
// key (replies, error replies and the pushed order and fill reports alike) except the keep-alive
// and the key exchange itself (TR 2, 10 and 11): the client refuses anything else in the clear.
// A frame that cannot be sealed does not go out at all.

#include "FrameStream.h"

#include <cstdint>
#include <string>

class IZelCrypto;

// The keep-alive and the key exchange, which a keyed session may still send in the clear.
bool ComesBeforeTheKey(uint32_t tr);
// Whether a frame of the TR goes sealed in a session with this key (empty: none yet); a reply to
// a sealed request always does.
bool SealsFrame(const std::string& sessionKey, uint32_t tr, bool requestSealed);
// Seals the body of a reply to the request under the session key, bound to the reply's header,
// and marks the header; false when the cipher fails. crypto is the session's own cipher state.
bool SealBody(IZelCrypto* crypto, const std::string& sessionKey, const ServerPacketHeader& request,
              CReplyHeader& header, std::string& body);
