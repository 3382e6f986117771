// Request routing through the frame: packed requests reach the main window with a descriptor
// it can read during the send, results reach the registered form or the window that asked,
// and unanswered requests time out on the main program's ticks.
#include "FormDoubles.h"
#include "FrameFixture.h"
#include "MainProcDouble.h"
#include "RequestInfo.h"
#include "RequestResult.h"
#include "winmsg/WinMsg.h"

#include <fstream>

namespace {

constexpr unsigned kTick = 400;

class CResultForm : public CFormDouble {
public:
    int ReceiveResult(CRequestResult& result) override {
        received.push_back(result.m_strRequestKey + "#" + std::to_string(result.m_nSequence) + "#" +
                           std::to_string(result.m_nMsgCode) + "#" + result.m_strMsg);
        return 0;
    }
    std::vector<std::string> received; // "key#sequence#code#message"
};

// A window that records the copy-data it is sent.
struct CRecordingWindow {
    struct Copy {
        uint32_t id;
        std::string data;
    };
    CMsgWindow window{[this](const CMsg& msg) -> int64_t {
        if (msg.message == zel::WM_COPYDATA) copies.push_back({msg.copyId, std::string(msg.data)});
        if (onCopy) onCopy(msg);
        return 1;
    }};
    std::vector<Copy> copies;
    std::function<void(const CMsg&)> onCopy;
};

class RequestRouting : public FrameTree {
protected:
    CRequestResult Result(zel::HWND window, const std::string& key, int sequence, int code = 0) {
        CRequestResult result;
        result.m_hTargetWnd = window;
        result.m_strRequestKey = key;
        result.m_nSequence = sequence;
        result.m_nMsgCode = code;
        return result;
    }
    CRequestInfo Info(zel::HWND window, const std::string& key, int sequence) {
        CRequestInfo info;
        info.m_hReplyWnd = window;
        info.m_strTrCode = key;
        info.m_nSequence = sequence;
        return info;
    }
    // Ticks until the form got something; the number of ticks, or -1 after limit ticks.
    static int TicksUntilAnswer(IZelMainFrame& frame, CResultForm& form, int limit) {
        for (int tick = 1; tick <= limit; ++tick) {
            frame.OnTimer(kTick);
            if (!form.received.empty()) return tick;
        }
        return -1;
    }
};

TEST_F(RequestRouting, SendHandsTheBodyToTheMainWindowWhichReadsTheDescriptorDuringTheCall) {
    Frame frame = MakeFrame();
    CRecordingWindow mainWindow;
    CMainProcDouble mainProc;
    mainProc.hwnd = mainWindow.window.GetHwnd();
    frame->SetMainWindow(&mainProc);

    CRequestInfo info = Info(0x1234, "131803", 2);
    std::string seenCode;
    std::string seenBody;
    mainWindow.onCopy = [&](const CMsg& msg) {
        std::string_view body;
        if (CRequestInfo* found = CRequestInfo::FromMessage(msg.data, body)) {
            seenCode = found->m_strTrCode;
            seenBody = std::string(body);
        }
    };
    uint32_t handle = 0;
    std::string message = "BODY";
    {
        const CRequestInfo::CHandle registered(info);
        handle = registered.Get();
        message += {char(handle >> 24), char(handle >> 16), char(handle >> 8), char(handle)};
        EXPECT_EQ(frame->SendRequest(reinterpret_cast<const unsigned char*>(message.data()),
                                     static_cast<int>(message.size()), 6),
                  0);
    }
    ASSERT_EQ(mainWindow.copies.size(), 1u);
    EXPECT_EQ(mainWindow.copies[0].id, 6u);
    EXPECT_EQ(mainWindow.copies[0].data, message);
    EXPECT_EQ(seenCode, "131803");
    EXPECT_EQ(seenBody, "BODY");
    // Once the send returned, the handle names nothing.
    std::string_view body;
    EXPECT_EQ(CRequestInfo::FromMessage(message, body), nullptr);
    EXPECT_EQ(CRequestInfo::FromMessage("abc", body), nullptr);
}

TEST_F(RequestRouting, ResultsGoToTheRegisteredFormElseToTheWindowBySequenceNumber) {
    Frame frame = MakeFrame();
    CResultForm form;
    CRecordingWindow control;
    const zel::HWND formWindow = 0xABC;
    frame->RegistForm(formWindow, &form);
    frame->UnregistForm(0x777); // never registered: nothing changes

    CRequestResult toForm = Result(formWindow, "131803", 0);
    EXPECT_EQ(frame->ReceiveResult(toForm), 0);
    EXPECT_EQ(form.received, std::vector<std::string>{"131803#0#0#"});
    EXPECT_TRUE(control.copies.empty());

    const std::string body("\x01\x00\x02", 3);
    struct Case {
        int sequence;
        uint32_t id;
    };
    for (const Case& c : {Case{9999, 5u}, Case{10000, 23u}, Case{0, 5u}}) {
        SCOPED_TRACE(c.sequence);
        control.copies.clear();
        CRequestResult result = Result(control.window.GetHwnd(), "100041", c.sequence, 12);
        result.m_strMsg = "(12)msg";
        result.m_pData = reinterpret_cast<const uint8_t*>(body.data());
        result.m_nDataLen = 3;
        frame->ReceiveResult(result);
        ASSERT_EQ(control.copies.size(), 1u);
        EXPECT_EQ(control.copies[0].id, c.id);
        CRequestResult copy;
        ASSERT_TRUE(CRequestResult::FromBytes(control.copies[0].data, copy));
        EXPECT_EQ(copy.m_hTargetWnd, control.window.GetHwnd());
        EXPECT_EQ(copy.m_strRequestKey, "100041");
        EXPECT_EQ(copy.m_nSequence, c.sequence);
        EXPECT_EQ(copy.m_nMsgCode, 12);
        EXPECT_EQ(copy.m_strMsg, "(12)msg");
        EXPECT_EQ(
            std::string(reinterpret_cast<const char*>(copy.m_pData), static_cast<size_t>(copy.m_nDataLen)),
            body);
    }
    EXPECT_EQ(form.received.size(), 1u);

    // After the form unregistered, its window gets the result itself; a null target drops it.
    frame->UnregistForm(formWindow);
    CRequestResult late = Result(formWindow, "131803", 0);
    frame->ReceiveResult(late);
    CRequestResult nowhere = Result(0, "131803", 0);
    frame->ReceiveResult(nowhere);
    EXPECT_EQ(form.received.size(), 1u);
}

TEST_F(RequestRouting, ResultBytesShorterThanTheRecordNeverRead) {
    CRequestResult result = Result(7, "131803_2", 2, -5);
    result.m_strMsg = "failed";
    const std::string data = "12345";
    result.m_pData = reinterpret_cast<const uint8_t*>(data.data());
    result.m_nDataLen = 5;
    const std::string bytes = result.ToBytes();
    for (size_t length = 0; length < bytes.size(); ++length) {
        CRequestResult read;
        EXPECT_FALSE(CRequestResult::FromBytes(std::string_view(bytes).substr(0, length), read)) << length;
        EXPECT_EQ(read.m_strRequestKey, "");
    }
    // A length field larger than what follows is refused too.
    std::string lying = bytes;
    lying[4] = '\x7F';
    CRequestResult read;
    EXPECT_FALSE(CRequestResult::FromBytes(lying, read));

    CRequestInfo info = Info(9, "131803", 3);
    info.m_nID = 1;
    info.m_arrKey1 = {0, 1, 2};
    info.m_arrKey2 = {3, 0};
    info.m_nKeyLen = 3;
    const std::string infoBytes = info.ToBytes();
    CRequestInfo copy;
    ASSERT_TRUE(CRequestInfo::FromBytes(infoBytes, copy));
    EXPECT_EQ(copy.ToBytes(), infoBytes);
    EXPECT_FALSE(CRequestInfo::FromBytes(std::string_view(infoBytes).substr(0, infoBytes.size() - 1), copy));
}

TEST_F(RequestRouting, AnUnansweredRequestTimesOutOnTheThirtiethTickAfterItWasAdded) {
    Frame frame = MakeFrame();
    CResultForm form;
    frame->RegistForm(0x10, &form);
    // Ticks without outstanding requests do not count, and other timers do nothing.
    for (int i = 0; i < 50; ++i)
        frame->OnTimer(kTick);
    CRequestInfo info = Info(0x10, "131803", 4);
    frame->AddRequestTimeOutList(&info);
    for (int i = 0; i < 100; ++i)
        frame->OnTimer(401);
    EXPECT_EQ(TicksUntilAnswer(*frame, form, 100), 30);
    EXPECT_EQ(form.received, std::vector<std::string>{"131803#4#-9992#Local : Request TimeOut..."});
    // Answered once: the entry is gone.
    form.received.clear();
    EXPECT_EQ(TicksUntilAnswer(*frame, form, 60), -1);
}

TEST_F(RequestRouting, OneAnswerRemovesEveryEqualEntry) {
    Frame frame = MakeFrame();
    CResultForm form;
    frame->RegistForm(0x10, &form);
    CRequestInfo info = Info(0x10, "131803", 1);
    CRequestInfo other = Info(0x10, "131803", 2);
    frame->AddRequestTimeOutList(&info);
    frame->AddRequestTimeOutList(&info);
    frame->AddRequestTimeOutList(&other);
    CRequestResult reply = Result(0x10, "131803", 1);
    frame->ReceiveResult(reply);
    form.received.clear();
    // Only the entry of sequence 2 is left to time out.
    EXPECT_EQ(TicksUntilAnswer(*frame, form, 100), 30);
    EXPECT_EQ(form.received, std::vector<std::string>{"131803#2#-9992#Local : Request TimeOut..."});

    // Two equal entries time out as one answer.
    form.received.clear();
    frame->AddRequestTimeOutList(&info);
    frame->AddRequestTimeOutList(&info);
    EXPECT_EQ(TicksUntilAnswer(*frame, form, 100), 30);
    frame->OnTimer(kTick);
    EXPECT_EQ(form.received.size(), 1u);
}

TEST_F(RequestRouting, TheLastTimeoutOfTheSettingsFileWins) {
    std::ofstream(m_root.path() / "Data" / "ZelReqTimeOutInfo.xml")
        << "<?xml version='1.0' encoding='UTF-8'?>\n<REQTIMEOUT><TIMEOUT>10</TIMEOUT><OTHER>5</OTHER>"
           "<timeout>20</timeout></REQTIMEOUT>\n";
    Frame frame = MakeFrame();
    CResultForm form;
    frame->RegistForm(0x10, &form);
    CRequestInfo info = Info(0x10, "131803", 0);
    frame->AddRequestTimeOutList(&info);
    EXPECT_EQ(TicksUntilAnswer(*frame, form, 100), 20);
}

TEST_F(RequestRouting, TimersGoToTheTimeOutCheckOrTheRealtimeRegistry) {
    AddTestLibrary("ZelFrameTestModules");
    m_root.Write("Data/ZelControl.cfg",
                 "100 ZelRealtime ZelFrameTestModules.dll CreateTestRealtime DestroyTestRealtime\n");
    Frame frame = MakeFrame();
    for (unsigned id : {200u, 400u, 401u, 0u})
        frame->OnTimer(id);
    EXPECT_EQ(Events({"realtime.OnTimer"}), std::vector<std::string>{"realtime.OnTimer 200"});
}

} // namespace
