#include "Transaction.h"

#include "Status.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace cardlink {

Session& TheSession() {
    static Session session;
    return session;
}

int CardWaitSeconds() {
    if (const char* v = std::getenv("CARDLINK_CARD_WAIT"); v && *v) {
        const long n = std::strtol(v, nullptr, 10);
        if (n >= 0 && n <= 24 * 3600)
            return static_cast<int>(n);
    }
    return 60;
}

int WaitForCard(SerialPort& port, bool present, int polls) {
    Session& s = TheSession();
    if (!port.IsOpen())
        if (const int rc = port.Open(s.portName); rc != kOk)
            return rc;
    for (int i = 0; i < polls; ++i) {
        if (i > 0)
            std::this_thread::sleep_for(std::chrono::seconds(1));
        bool inside = false;
        if (const int rc = CardStatus(port, inside); rc != kOk)
            return rc;
        if (inside == present)
            return kOk;
    }
    return kNoCard;
}

int RunTransaction(const char* portName, const std::function<int(SerialPort&)>& commands) {
    Session& s = TheSession();
    if (portName && *portName)
        s.portName = portName;
    if (const int rc = WaitForCard(s.port, true, CardWaitSeconds() + 1); rc != kOk) {
        s.port.Close();
        return rc;
    }
    if (const int rc = PowerOn(s.port); rc != kOk) {
        s.port.Close();
        return rc;
    }
    const int result = commands(s.port);
    PowerOff(s.port);
    s.port.Close();
    return result;
}

int Expect9000(ByteLink& link, int type, const std::string& text, uint8_t le, int failure, ApduResponse* response) {
    ApduResponse own;
    ApduResponse& r = response ? *response : own;
    if (const int rc = CardCommand(link, type, text, le, r); rc != kOk)
        return rc;
    return r.sw == 0x9000 ? kOk : failure;
}

std::string PinBlockText(const char* pin) {
    Bytes block(pin, pin + std::strlen(pin));
    if (block.size() < 8)
        block.resize(8, 0xFF);
    return ResponseText(block).substr(4);
}

int CommonStart(ByteLink& link, const char* pin, bool selectDf) {
    if (const int rc = Expect9000(link, 1, "E00C2", 0, -90); rc != kOk)
        return rc;
    if (const int rc = Expect9000(link, 13, "10" + PinBlockText(pin ? pin : ""), 0, -91); rc != kOk)
        return rc;
    return selectDf ? Expect9000(link, 1, "D4641", 0, -92) : kOk;
}

} // namespace cardlink
