#pragma once
// The TR table: which packet type and kind a transaction code (TR, six digits such as "020000")
// travels under inside the process, and back. Filled once from the built-in rows and the data
// folder's Realconfig.cfg before any connection exists, and only read afterwards (from several
// threads, without a lock).

#include <cstdint>
#include <functional>
#include <map>
#include <string>

// Packet types of the built-in rows.
enum ServerPacketType : int32_t {
    PID_CLIENTPOLL = 3,
    PT_VERSION_NUMBER = 7,
    PT_VERSION_FILES = 8,
    PT_LOGIN = 16,
    PT_LOGIN_ALT = 17,
    PT_ACCOUNT_LIST = 18,
    PT_ACCOUNT_LIST_ALT = 19,
    PT_CA_INFO = 20,
    PT_PUBLIC_KEY = 21,
    PT_PRIVATE_KEY = 22,
    PT_LOGIN_RERUN = 26,
    PT_SERVICE = 48,
};

// Kinds of a row.
enum TrKind : int32_t {
    TR_KIND_ORDINARY = 1,
    // Login phase: timed out after 30 s, its reply checked for a server error code.
    TR_KIND_LOGIN = 3,
    // Real-time packet type from Realconfig.cfg: relayed to every client window without header.
    TR_KIND_REALTIME = 4,
};

struct TrTableEntry {
    const char* tr;
    int32_t type;
    int32_t kind;
};

class CConnMsgTTbl {
public:
    struct TypeKind {
        int32_t type = 0;
        int32_t kind = 0;
    };
    struct TrAndKind {
        std::string tr;
        int32_t kind = 0;
    };

    // The built-in rows, in the order they are added (the first row of a TR or type wins).
    static const TrTableEntry kBuiltIn[13];

    // Where a refused row is told.
    using Log = std::function<void(const std::string&)>;

    // Adds the built-in rows, then the rows of Realconfig.cfg in the data folder. A missing file
    // is told in a message box; the built-in rows stay.
    void Load(const Log& log = {});
    // Adds rows of kind 4 from a Realconfig.cfg text: lines are trimmed, empty lines and lines
    // starting with "#" skipped, others hold a TR text and a decimal packet type (a line that
    // does not is skipped). A row of a TR already present (a built-in one, say) leaves that TR as
    // it was and adds only its packet type when the type is new. A row whose packet type is one
    // of the process's own copy-data ids is refused with a line to the log: it would take over
    // the process's own messages.
    void AddRealtimeRows(const std::string& text, const Log& log = {});

    // Type and kind of a TR text; 0 and 0 for an unknown TR.
    TypeKind FindByTR(const std::string& tr) const;
    // TR text and kind of a packet type; empty and 0 for an unknown type.
    TrAndKind FindByType(int32_t type) const;
    int32_t GetKind(const std::string& tr) const { return FindByTR(tr).kind; }

private:
    void Add(const std::string& tr, int32_t type, int32_t kind);

    std::map<std::string, TypeKind> m_byTR;
    std::map<int32_t, TrAndKind> m_byType;
};
