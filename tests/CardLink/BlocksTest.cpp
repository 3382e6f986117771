// The serial port and the reader's block protocol against the simulated reader on a pty.

#include "Blocks.h"
#include "CardReaderSimulator.h"
#include "Reader.h"
#include "SerialPort.h"
#include "Status.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

using cardlink::Bytes;
using testsupport::CardReaderSimulator;

// Drives the link from the block layer (Transact) up to card status and APDUs, and compares the
// frames the simulator recorded, "<" for those sent to the reader and ">" for its answers. SetUp
// opens the port on a new simulator for each fixture test. Fault counters such as badLrcBlocks are
// set on the simulator before the call that is to meet them. The serial port tests stand apart and
// open their own ports.
class BlocksTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(port.Open(sim.SlavePath()), cardlink::kOk); }
    // Declared before the port, so the port is destroyed first, while the simulator still exists.
    CardReaderSimulator sim;
    cardlink::SerialPort port;
};

TEST_F(BlocksTest, ShortMessagesGoAsOneBlockLongOnesChainEachBlockAcknowledged) {
    Bytes reply;
    // 69 data bytes and the command byte 2A make 70 (hex 46), the most that goes in one block
    // here.
    ASSERT_EQ(cardlink::Transact(port, 0x2A, Bytes(69, 0x11), reply), cardlink::kOk);
    EXPECT_EQ(reply, Bytes{0x00});
    auto t = sim.Transcript();
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(t[0].substr(0, 7), "<60462A");
    // "<" and then two hex digits for each byte: 2 of header, 70 of message and 1 check byte.
    EXPECT_EQ(t[0].size(), 1u + 2 * (2 + 70 + 1));
    // The check byte is the XOR of those before it: 60 ^ 01 ^ 00 = 61.
    EXPECT_EQ(t[1], ">60010061");

    CardReaderSimulator sim2;
    cardlink::SerialPort port2;
    ASSERT_EQ(port2.Open(sim2.SlavePath()), cardlink::kOk);
    // One byte more gives 71, so the message splits into 70 and 1. The first block starts with 40
    // instead of 60, and the last carries the single byte 11.
    ASSERT_EQ(cardlink::Transact(port2, 0x2A, Bytes(70, 0x11), reply), cardlink::kOk);
    t = sim2.Transcript();
    ASSERT_EQ(t.size(), 5u);
    EXPECT_EQ(t[0].substr(0, 7), "<40462A");
    EXPECT_EQ(t[1], ">600060");
    EXPECT_EQ(t[2], "<20011130");
    // The last block is acknowledged as well, with an empty block, before the actual reply
    // follows.
    EXPECT_EQ(t[3], ">600060");
    EXPECT_EQ(t[4], ">60010061");
    ASSERT_EQ(sim2.Messages().size(), 1u);
    EXPECT_EQ(sim2.Messages()[0].size(), 71u);
}

TEST_F(BlocksTest, ABadReplyBlockIsAskedForAgainThreeBadOnesFail) {
    sim.badLrcBlocks = 1;
    bool present = false;
    ASSERT_EQ(cardlink::CardStatus(port, present), cardlink::kOk);
    EXPECT_TRUE(present);
    const auto t = sim.Transcript();
    // The command, the spoiled reply, the request to repeat it and the good reply. The command
    // itself is not sent again.
    ASSERT_EQ(t.size(), 4u);
    EXPECT_EQ(t[2], "<E000E0");
    EXPECT_EQ(t[3], ">60010061");

    sim.badLrcBlocks = 3;
    EXPECT_EQ(cardlink::CardStatus(port, present), cardlink::kNoValidBlock);
}

TEST_F(BlocksTest, SendAgainRepeatsTheCommandAtMostThreeTimes) {
    bool present = false;
    sim.sendAgainReplies = 2;
    EXPECT_EQ(cardlink::CardStatus(port, present), cardlink::kOk);
    // Two "send again" answers and the good one: three sends in all. A third such answer ends the
    // attempt below.
    EXPECT_EQ(sim.Messages().size(), 3u);
    sim.sendAgainReplies = 3;
    EXPECT_EQ(cardlink::CardStatus(port, present), cardlink::kNotAcknowledged);
}

TEST_F(BlocksTest, AChainBlockNeverAcknowledgedFails) {
    sim.withheldAcks = 3;
    Bytes reply;
    // 101 bytes have to be chained, so the first block needs an acknowledgement; three withheld
    // ones use up the attempts.
    EXPECT_EQ(cardlink::Transact(port, 0x2A, Bytes(100, 0x22), reply), cardlink::kNotAcknowledged);
}

TEST_F(BlocksTest, ReaderStatusesAndApdus) {
    // Starts as true, so the false below must come from the call. An absent card is a result here,
    // not an error.
    bool present = true;
    sim.noCardPolls = 1;
    ASSERT_EQ(cardlink::CardStatus(port, present), cardlink::kOk);
    EXPECT_FALSE(present);
    EXPECT_EQ(cardlink::PowerOn(port), cardlink::kOk);

    // A PIN "1234" padded with FF, and a wrong one.
    cardlink::ApduResponse r;
    const Bytes pin{'1', '2', '3', '4', 0xFF, 0xFF, 0xFF, 0xFF};
    ASSERT_EQ(cardlink::ExchangeApdu(port, {0x00, 0x20, 0x00, 0x10}, pin, 0, r), cardlink::kOk);
    EXPECT_EQ(r.sw, 0x9000);
    EXPECT_EQ(sim.Apdus().back(), "002000100831323334FFFFFFFF");
    // The exchange succeeds although the card refuses the PIN: the return value covers the link,
    // and the card's verdict is in sw.
    ASSERT_EQ(cardlink::ExchangeApdu(port, {0x00, 0x20, 0x00, 0x10}, Bytes(8, 0xFF), 0, r), cardlink::kOk);
    EXPECT_NE(r.sw, 0x9000);

    // A record long enough to come back as a chained reply.
    Bytes record{0x01, 120};
    for (int i = 0; i < 120; ++i)
        record.push_back(static_cast<uint8_t>(i));
    sim.files[0x0001] = {record};
    ASSERT_EQ(cardlink::ExchangeApdu(port, {0x00, 0xA4, 0x02, 0x00}, {0x00, 0x01}, 0, r), cardlink::kOk);
    EXPECT_EQ(r.sw, 0x9000);
    ASSERT_EQ(cardlink::ExchangeApdu(port, {0x00, 0xB2, 0x00, 0x06}, {}, 8, r), cardlink::kOk);
    EXPECT_EQ(r.sw, 0x9000);
    EXPECT_EQ(r.data, record);

    // An APDU's one-byte length ends at 255, so 256 bytes are refused.
    EXPECT_EQ(cardlink::ExchangeApdu(port, {0x00, 0xD2, 0x01, 0x04}, Bytes(256, 0), 0, r), cardlink::kDataTooLong);
    EXPECT_EQ(cardlink::PowerOff(port), cardlink::kOk);
}

TEST(SerialPortTest, NamesOpeningAndExclusiveUse) {
    setenv("CARDLINK_COM3", "/tmp/reader3", 1);
    EXPECT_EQ(cardlink::PortPath("COM3"), "/tmp/reader3");
    // Cleared so that a setting from outside cannot replace the built-in name; COM2 maps to ttyS1,
    // one lower.
    unsetenv("CARDLINK_COM2");
    EXPECT_EQ(cardlink::PortPath("COM2"), "/dev/ttyS1");
    EXPECT_EQ(cardlink::PortPath("/dev/pts/9"), "/dev/pts/9");
    EXPECT_EQ(cardlink::PortPath("comx"), "comx");

    cardlink::SerialPort port;
    EXPECT_EQ(port.Open("/nonexistent/port"), cardlink::kPortNotOpened);
    EXPECT_EQ(port.Open("/dev/null"), cardlink::kPortNotOpened);  // not a terminal
    uint8_t b = 0;
    // Neither failed Open may leave the port usable.
    EXPECT_EQ(port.Write(&b, 1), cardlink::kPortClosed);

    CardReaderSimulator sim;
    ASSERT_EQ(port.Open(sim.SlavePath()), cardlink::kOk);
    cardlink::SerialPort second;
    // A second open of the same device is refused until the first port is closed.
    EXPECT_EQ(second.Open(sim.SlavePath()), cardlink::kPortNotOpened);
    port.Close();
    EXPECT_EQ(second.Open(sim.SlavePath()), cardlink::kOk);
}

TEST(SerialPortTest, ASilentReaderTimesOutWithAnError) {
    // A pty nobody answers on.
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    cardlink::SerialPort port;
    ASSERT_EQ(port.Open(ptsname(master)), cardlink::kOk);
    const auto start = std::chrono::steady_clock::now();
    bool present = false;
    EXPECT_EQ(cardlink::CardStatus(port, present), cardlink::kNoValidBlock);
    // The limit covers all the repeated attempts together, not a single wait.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    port.Close();
    close(master);
}

} // namespace
