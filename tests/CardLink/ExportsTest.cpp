// The library's exports as card transactions against the simulated reader and card.

#include "CardCommands.h"
#include "CardLink.h"
#include "CardReaderSimulator.h"
#include "SerialPort.h"
#include "Status.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using cardlink::Bytes;
using testsupport::CardReaderSimulator;

// Calls the exported functions with a simulated reader and card behind the port name, and checks
// the return code, the caller's buffers and the APDUs the card received. The fixture sets the card
// wait before each test and gives it a new simulator, so APDU positions count from that test's
// first command. Later calls in a test meet the card as earlier ones left it, which the key and
// PIN tests rely on.
std::string Slot(const FiscCardInfo& info, size_t offset, size_t width) {
    // Going through c_str() ends the text at its first NUL, so the unused rest of a slot does not
    // count.
    return std::string(reinterpret_cast<const char*>(info.bytes + offset), width).c_str();
}

class ExportsTest : public ::testing::Test {
protected:
    void SetUp() override { setenv("CARDLINK_CARD_WAIT", "1", 1); }
    CardReaderSimulator sim;
    const char* Port() const { return sim.SlavePath().c_str(); }
};

TEST_F(ExportsTest, ReadsTheInformationRecordIntoItsSlots) {
    FiscCardInfo info;
    // The filler shows which bytes the call wrote; a zero found later was put there by the call.
    std::memset(&info, 0x55, sizeof info);
    ASSERT_EQ(ReadFiscCardInfo(&info, "1234", Port()), 0);
    EXPECT_EQ(Slot(info, 0, 9), "A12345678");
    EXPECT_EQ(info.bytes[9], '1');
    // The last of seven 65-byte slots that start at 10; they end at 10 + 65 * 7 = 465, where the
    // next field begins.
    EXPECT_EQ(Slot(info, 10 + 65 * 6, 65), "EF1 tag 9");
    EXPECT_EQ(Slot(info, 465, 15), "ZEL TEST BRANCH");
    EXPECT_EQ(Slot(info, 480, 5), "12345");
    EXPECT_EQ(Slot(info, 485, 15), "20261231");
    EXPECT_EQ(Slot(info, 500, 3), "886");
    EXPECT_EQ(Slot(info, 503 + 65 * 5, 65), "EF3 tag 7");
    EXPECT_EQ(info.bytes[893], 'E');
    // The value is cut to fill all 21 bytes with no NUL, so it is read by length instead of
    // through Slot.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(info.bytes + 894), 21), "a value longer than i");
    EXPECT_EQ(Slot(info, 915, 17), "0004 record one");
    // The last byte of the last slot: 915 + 17 - 1 = 931.
    EXPECT_EQ(info.bytes[931], 0);
    const auto apdus = sim.Apdus();
    ASSERT_GE(apdus.size(), 3u);
    EXPECT_EQ(apdus[0], "00A402000200C2");
    EXPECT_EQ(apdus[1], "002000100831323334FFFFFFFF");
    EXPECT_EQ(apdus[2], "00A40100024641");
}

TEST_F(ExportsTest, AWrongPinLeavesTheRecordUntouched) {
    FiscCardInfo info;
    std::memset(&info, 0x55, sizeof info);
    EXPECT_EQ(ReadFiscCardInfo(&info, "9999", Port()), -91);
    // The first and last bytes still hold the filler, so a refused PIN leaves both ends of the
    // record alone.
    EXPECT_EQ(info.bytes[0], 0x55);
    EXPECT_EQ(info.bytes[931], 0x55);
}

TEST_F(ExportsTest, FailingStepsGiveTheirCodes) {
    // APDUs: 1 select 00C2, 2 verify, 3 select DF, 4 select EF 0001, 5 first read.
    const std::pair<int, int> cases[] = {{1, -90}, {3, -92}, {4, -11}, {5, -12}};
    // Step 2, the PIN check, is left out because the wrong PIN test covers its code. Each step
    // gets a new simulator, so its APDUs count from 1.
    for (const auto& [step, code] : cases) {
        CardReaderSimulator s;
        s.failApdu[step] = 0x6A82;
        FiscCardInfo info;
        EXPECT_EQ(ReadFiscCardInfo(&info, "1234", s.SlavePath().c_str()), code) << step;
    }
    // A file that never reaches its end tag stops with its read code.
    CardReaderSimulator s;
    // A hundred records with the same tag: the reader has to give up by itself instead of waiting
    // for an end tag.
    s.files[0x0002] = std::vector<Bytes>(100, CardReaderSimulator::Record(1, "again"));
    FiscCardInfo info;
    EXPECT_EQ(ReadFiscCardInfo(&info, "1234", s.SlavePath().c_str()), -22);
}

TEST_F(ExportsTest, KeyRecordsGoToTheCardAndComeBack) {
    CardKeyRecord a{}, b{};
    // Neighbouring bytes differ, so a field shifted by one place would show. Values wrap at 256:
    // index 37 gives 260, stored as 4.
    for (size_t i = 0; i < sizeof a.bytes; ++i)
        a.bytes[i] = static_cast<unsigned char>(i * 7 + 1);
    // The terminators between fields stay zero as the reader leaves them.
    for (size_t at : {1u, 33u, 38u, 53u, 56u, 59u, 124u, 189u, 196u, 261u, 326u, 391u, 456u, 521u})
        a.bytes[at] = 0;
    ASSERT_EQ(WriteFiscCardKey(&a, &b, "1234", Port()), 0);
    // One data byte, 01, which is the first byte of key A: 0 * 7 + 1.
    EXPECT_EQ(sim.Apdus()[4], "00D201040101");  // record 1 of EF 0006 from key A
    CardKeyRecord ra, rb;
    std::memset(&ra, 0x55, sizeof ra);
    ASSERT_EQ(ReadFiscCardKey(&ra, &rb, "1234", Port()), 0);
    EXPECT_EQ(0, std::memcmp(a.bytes, ra.bytes, sizeof a.bytes));
    EXPECT_EQ(0, std::memcmp(b.bytes, rb.bytes, sizeof b.bytes));
}

TEST_F(ExportsTest, ChangingThePinAndRandomBytes) {
    ASSERT_EQ(ChangeCardPin("1234", "87654321", Port()), 0);
    // The new PIN travels as 8 ASCII digits, 38 down to 31.
    EXPECT_EQ(sim.Apdus()[2], "00D20104083837363534333231");
    FiscCardInfo info;
    // The card now refuses the old PIN and accepts the new one, so the change took effect on the
    // card itself.
    EXPECT_EQ(ReadFiscCardInfo(&info, "1234", Port()), -91);
    EXPECT_EQ(ReadFiscCardInfo(&info, "87654321", Port()), 0);

    unsigned char random[8] = {};
    ASSERT_EQ(GenRandom(random, Port()), 0);
    EXPECT_EQ(random[0], 0xA0);
    EXPECT_EQ(sim.Apdus().back(), "0086000008");
}

TEST_F(ExportsTest, CardWaitsAreBounded) {
    sim.noCardPolls = 1;  // one "no card" answer, then the card is in
    unsigned char random[8];
    EXPECT_EQ(GenRandom(random, Port()), 0);
    sim.cardPresent = false;
    EXPECT_EQ(GenRandom(random, Port()), cardlink::kNoCard);
    sim.cardPresent = true;
    // The same code also reports a card that is still in the reader when the wait ends.
    EXPECT_EQ(ApiREMOVEcard(0), cardlink::kNoCard);
    sim.removeOnPowerOff = true;
    EXPECT_EQ(ApiREMOVEcard(0), 0);
}

TEST(CardCommandsTest, TextsAndDumps) {
    CardReaderSimulator sim;
    cardlink::SerialPort port;
    ASSERT_EQ(port.Open(sim.SlavePath()), 0);
    cardlink::ApduResponse r;
    EXPECT_EQ(cardlink::CardCommand(port, 19, "", 0, r), cardlink::kBadCommandType);
    EXPECT_EQ(cardlink::CardCommand(port, 1, "X0001", 0, r), cardlink::kBadCommandText);
    EXPECT_EQ(cardlink::CardCommand(port, 17, "Q01AA", 0, r), cardlink::kBadCommandText);
    // The three bad commands were refused before anything was sent to the card.
    EXPECT_TRUE(sim.Apdus().empty());
    ASSERT_EQ(cardlink::CardCommand(port, 7, "", 8, r), 0);
    // Four decimal digits give the number of hex characters that follow: 8 bytes make 16. Empty
    // data gives an empty text with no count.
    EXPECT_EQ(cardlink::ResponseText(r.data), "0016A0A1A2A3A4A5A6A7");
    EXPECT_EQ(cardlink::ResponseText({}), "");
    ASSERT_EQ(cardlink::CardCommand(port, 13, "10abcd", 0, r), 0);
    // "10" goes into the header, and the remaining "abcd" becomes two data bytes with their
    // length, 02, in front.
    EXPECT_EQ(sim.Apdus().back(), "0020001002ABCD");

    const unsigned char bytes[] = {0x01, 'A', 0x7F};
    testing::internal::CaptureStderr();
    // A negative length dumps that many bytes without a line end, so the next dump continues on
    // the same line. CHARDUMP writes unprintable bytes as "~" and two hex digits.
    HEXDUMP("L:", bytes, -3);
    CHARDUMP("C:", bytes, 3);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "L:01 41 7f C:~01A~7f\n");
}

} // namespace
