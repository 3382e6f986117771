#pragma once
// A serial smart-card reader with a financial IC card in it, on the master side of a pseudo-
// terminal: the library under test opens SlavePath() as its port. It speaks the reader's block
// protocol (hex text, LRC, ETX, acknowledgements, resend requests, chaining), answers the four
// reader commands and runs APDUs against a card image. Faults are injected through the public
// fields, set before the exchange they affect; every byte either way goes to the transcript.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <poll.h>
#include <stdexcept>
#include <string>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace testsupport {

class CardReaderSimulator {
public:
    using Bytes = std::vector<uint8_t>;

    // Card image: records of each elementary file by its id, the selected file's "next" reads
    // walking them in order.
    std::map<uint16_t, std::vector<Bytes>> files;
    Bytes pinBlock{'1', '2', '3', '4', 0xFF, 0xFF, 0xFF, 0xFF};

    std::atomic<bool> cardPresent{true};
    std::atomic<int> noCardPolls{0};        // card-status polls answered "no card" before one is present
    std::atomic<int> badLrcBlocks{0};       // reply blocks sent with a wrong check byte
    std::atomic<int> sendAgainReplies{0};   // commands answered with the send-again block
    std::atomic<int> withheldAcks{0};       // chained blocks of the library left unacknowledged
    std::atomic<bool> removeOnPowerOff{false};
    // The status word of the n-th APDU (from 1) replaced by this one.
    std::map<int, uint16_t> failApdu;

    // Tag, length, value.
    static Bytes Record(uint8_t tag, const std::string& value) {
        Bytes r(value.size() + 2);
        r[0] = tag;
        r[1] = static_cast<uint8_t>(value.size());
        std::copy(value.begin(), value.end(), r.begin() + 2);
        return r;
    }

    CardReaderSimulator() {
        // Our test identity; the key files start empty.
        files[0x00C2] = {};
        files[0x0001] = {Record(1, "A12345678"), Record(2, "1")};
        for (uint8_t t = 3; t <= 9; ++t)
            files[0x0001].push_back(Record(t, "EF1 tag " + std::to_string(t)));
        files[0x0002] = {Record(1, "ZEL TEST BRANCH"), Record(7, "skipped"), Record(2, "12345"), Record(3, "20261231")};
        files[0x0003] = {Record(1, "886")};
        for (uint8_t t = 2; t <= 8; ++t)
            files[0x0003].push_back(Record(t, "EF3 tag " + std::to_string(t)));
        files[0x0003].push_back(Record(9, "a value longer than its twenty-one byte slot"));
        files[0x0004] = {Record(1, "0004 record one")};
        for (uint16_t id : {0x0006, 0x0007, 0x0008, 0x0009, 0x000A})
            files[id] = {};
        master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0)
            throw std::runtime_error("no pseudo-terminal");
        slavePath_ = ptsname(master_);
        // Held open so the master never sees a hang-up between the library's transactions; raw
        // so nothing is echoed before the library sets its own line.
        holder_ = ::open(slavePath_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        termios tio{};
        tcgetattr(holder_, &tio);
        cfmakeraw(&tio);
        tcsetattr(holder_, TCSANOW, &tio);
        thread_ = std::thread([this] { Run(); });
    }
    ~CardReaderSimulator() {
        stop_ = true;
        thread_.join();
        ::close(holder_);
        ::close(master_);
    }
    CardReaderSimulator(const CardReaderSimulator&) = delete;
    CardReaderSimulator& operator=(const CardReaderSimulator&) = delete;

    const std::string& SlavePath() const { return slavePath_; }

    // Everything the library sent ("<" lines are the library's, ">" the reader's), one line per
    // block as text without the ETX.
    std::vector<std::string> Transcript() const {
        std::lock_guard lock(mutex_);
        return transcript_;
    }
    // The APDUs the card received, as uppercase hex.
    std::vector<std::string> Apdus() const {
        std::lock_guard lock(mutex_);
        return apdus_;
    }
    // Card messages (command byte and data) the reader received, whole after chaining.
    std::vector<Bytes> Messages() const {
        std::lock_guard lock(mutex_);
        return messages_;
    }

private:
    struct Block {
        uint8_t type = 0;
        Bytes data;
        bool valid = false;
    };

    static std::string Hex(const Bytes& bytes) {
        static const char d[] = "0123456789ABCDEF";
        std::string s;
        for (uint8_t b : bytes) {
            s += d[b >> 4];
            s += d[b & 15];
        }
        return s;
    }

    static std::string Encode(uint8_t type, const Bytes& data, bool corrupt = false) {
        Bytes all{type, static_cast<uint8_t>(data.size())};
        all.insert(all.end(), data.begin(), data.end());
        uint8_t lrc = 0;
        for (uint8_t b : all)
            lrc ^= b;
        all.push_back(corrupt ? static_cast<uint8_t>(lrc ^ 0x5A) : lrc);
        return Hex(all);
    }

    void Log(char who, const std::string& text) {
        std::lock_guard lock(mutex_);
        transcript_.push_back(std::string(1, who) + text);
    }

    void Send(const std::string& text) {
        Log('>', text);
        const std::string wire = text + '\x03';
        size_t done = 0;
        while (done < wire.size()) {
            const ssize_t n = ::write(master_, wire.data() + done, wire.size() - done);
            if (n <= 0)
                return;
            done += static_cast<size_t>(n);
        }
    }

    // Text up to ETX; false when stopping or nothing came within the wait.
    bool ReadText(std::string& text, int waitMs) {
        text.clear();
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
        while (!stop_ && std::chrono::steady_clock::now() < until) {
            pollfd p{master_, POLLIN, 0};
            if (poll(&p, 1, 20) <= 0)
                continue;
            char c = 0;
            if (::read(master_, &c, 1) != 1)
                continue;
            if (c == '\x03') {
                Log('<', text);
                return true;
            }
            text += c;
        }
        return false;
    }

    static Block Parse(const std::string& text) {
        Block b;
        if (text.size() < 6 || text.size() % 2 != 0 || text.find_first_not_of("0123456789ABCDEFabcdef") != std::string::npos)
            return b;
        Bytes all;
        for (size_t i = 0; i < text.size(); i += 2)
            all.push_back(static_cast<uint8_t>(std::stoi(text.substr(i, 2), nullptr, 16)));
        uint8_t lrc = 0;
        for (size_t i = 0; i + 1 < all.size(); ++i)
            lrc ^= all[i];
        if (lrc != all.back() || all[1] != all.size() - 3)
            return b;
        b.type = all[0];
        b.data.assign(all.begin() + 2, all.end() - 1);
        b.valid = true;
        return b;
    }

    // Sends a block, resending it while the library asks; chained blocks wait for "600060".
    void SendBlock(uint8_t type, const Bytes& data, bool awaitAck) {
        for (int tries = 0; tries < 5 && !stop_; ++tries) {
            const bool corrupt = badLrcBlocks > 0;
            if (corrupt)
                --badLrcBlocks;
            Send(Encode(type, data, corrupt));
            if (!awaitAck && !corrupt)
                return;
            std::string text;
            if (!ReadText(text, 2000))
                return;
            if (text == "600060")
                return;
            if (text != "E000E0")
                return;
        }
    }

    void Reply(const Bytes& reply) {
        if (reply.size() < 70) {
            SendBlock(0x60, reply, false);
            return;
        }
        size_t at = 0;
        while (at < reply.size()) {
            const size_t n = std::min<size_t>(70, reply.size() - at);
            const uint8_t type = at == 0 ? 0x40 : (at + n == reply.size() ? 0x20 : 0x00);
            SendBlock(type, Bytes(reply.begin() + static_cast<long>(at), reply.begin() + static_cast<long>(at + n)), true);
            at += n;
        }
    }

    void Run() {
        Bytes message;
        while (!stop_) {
            std::string text;
            if (!ReadText(text, 100))
                continue;
            const Block b = Parse(text);
            if (!b.valid) {
                Send("E000E0");
                continue;
            }
            if (b.type == 0x60 && b.data.empty())
                continue;  // a stray acknowledgement
            if (b.type == 0x40 || b.type == 0x00 || b.type == 0x20) {
                if (b.type == 0x40)
                    message.clear();
                message.insert(message.end(), b.data.begin(), b.data.end());
                if (withheldAcks > 0) {
                    --withheldAcks;
                    continue;
                }
                Send("600060");
                if (b.type != 0x20)
                    continue;
            } else if (b.type == 0x60) {
                message = b.data;
            } else {
                continue;
            }
            {
                std::lock_guard lock(mutex_);
                messages_.push_back(message);
            }
            if (sendAgainReplies > 0) {
                --sendAgainReplies;
                Send("E000E0");
                continue;
            }
            Reply(Answer(message));
        }
    }

    Bytes Answer(const Bytes& message) {
        switch (message[0]) {
        case 0x2A:
            if (noCardPolls > 0) {
                --noCardPolls;
                return {0xFB};
            }
            return {static_cast<uint8_t>(cardPresent ? 0x00 : 0xFB)};
        case 0x6C:
            return {0x00, 0x3B};
        case 0x4C:
            if (removeOnPowerOff)
                cardPresent = false;
            return {0x00};
        case 0xCC: {
            Bytes out{0x00};
            uint16_t sw = Card(Bytes(message.begin() + 1, message.end()), out);
            {
                std::lock_guard lock(mutex_);
                if (auto it = failApdu.find(static_cast<int>(apdus_.size())); it != failApdu.end()) {
                    out.resize(1);
                    sw = it->second;
                }
            }
            out.push_back(static_cast<uint8_t>(sw >> 8));
            out.push_back(static_cast<uint8_t>(sw));
            return out;
        }
        default:
            return {0xFF};
        }
    }

    // The card: select, read record (next and by number), write record, verify, get challenge.
    uint16_t Card(const Bytes& apdu, Bytes& out) {
        {
            std::lock_guard lock(mutex_);
            apdus_.push_back(Hex(apdu));
        }
        if (apdu.size() < 4)
            return 0x6700;
        const uint8_t ins = apdu[1], p1 = apdu[2], p2 = apdu[3];
        const Bytes body = apdu.size() > 5 ? Bytes(apdu.begin() + 5, apdu.begin() + 5 + std::min<size_t>(apdu[4], apdu.size() - 5)) : Bytes{};
        switch (ins) {
        case 0xA4: {
            if (body.size() != 2)
                return 0x6A82;
            const uint16_t id = static_cast<uint16_t>(body[0] << 8 | body[1]);
            if (p1 == 0x01) {
                selected_ = -1;
                return 0x9000;
            }
            if (!files.count(id))
                return 0x6A82;
            selected_ = id;
            next_ = 0;
            return 0x9000;
        }
        case 0x20:
            if (p2 != 0x10)
                return 0x6B00;
            return body == pinBlock ? 0x9000 : 0x63C2;
        case 0x86:
            for (uint8_t i = 0; i < 8; ++i)
                out.push_back(static_cast<uint8_t>(0xA0 + i));
            return 0x9000;
        case 0xB2: {
            if (selected_ < 0)
                return 0x6986;
            auto& records = files[static_cast<uint16_t>(selected_)];
            const size_t index = p2 == 0x06 ? next_++ : static_cast<size_t>(p1) - 1;
            if (index >= records.size())
                return 0x6A83;
            out.insert(out.end(), records[index].begin(), records[index].end());
            return 0x9000;
        }
        case 0xD2: {
            if (selected_ < 0)
                return 0x6986;
            auto& records = files[static_cast<uint16_t>(selected_)];
            if (p1 == 0)
                return 0x6A86;
            if (records.size() < p1)
                records.resize(p1);
            // Kept as the card gives records back: tag (the record number), length, value.
            Bytes record{p1, static_cast<uint8_t>(body.size())};
            record.insert(record.end(), body.begin(), body.end());
            records[p1 - 1] = record;
            if (selected_ == 0x00C2 && p1 == 1)
                pinBlock = body;
            return 0x9000;
        }
        default:
            return 0x6D00;
        }
    }

    int master_ = -1;
    int holder_ = -1;
    std::string slavePath_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    mutable std::mutex mutex_;
    std::vector<std::string> transcript_;
    std::vector<std::string> apdus_;
    std::vector<Bytes> messages_;
    int selected_ = -1;
    size_t next_ = 0;
};

} // namespace testsupport
