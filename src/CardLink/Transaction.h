#pragma once
// One card transaction on the process's port: wait for a card and power it on, run the export's
// commands, then power off and close whatever happened.

#include "CardCommands.h"
#include "SerialPort.h"

#include <functional>

namespace cardlink {

// The kept port name and the port, one per process; callers serialise their use.
struct Session {
    std::string portName;
    SerialPort port;
};
Session& TheSession();

// Seconds to wait for a card (CARDLINK_CARD_WAIT, default 60).
int CardWaitSeconds();

// Opens the port when needed and polls the card status once a second for up to `polls` polls;
// `present` tells which state ends the wait. -500 when it never comes.
int WaitForCard(SerialPort& port, bool present, int polls);

int RunTransaction(const char* portName, const std::function<int(SerialPort&)>& commands);

// A card command whose status word must be 90 00; `failure` otherwise.
int Expect9000(ByteLink& link, int type, const std::string& text, uint8_t le, int failure,
               ApduResponse* response = nullptr);

// Select EF 00C2 and verify the PIN; then DF 4641 when `selectDf`.
int CommonStart(ByteLink& link, const char* pin, bool selectDf);

// The PIN's characters as bytes padded with FF to 8, as hex text.
std::string PinBlockText(const char* pin);

} // namespace cardlink
