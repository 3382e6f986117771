#include "WinMsgTestEnv.h"
#include "winmsg/Frame.h"
#include "winmsg/InstanceLock.h"
#include "winmsg/WinMsg.h"

#include "ZelCommon/UtilLib.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <unistd.h>
#include <thread>
#include <vector>

namespace {

struct Recorder {
    std::vector<CMsg> calls;
    std::vector<std::string> data;
    CMsgWindow window{[this](const CMsg& msg) -> int64_t {
        calls.push_back(msg);
        data.emplace_back(msg.data);
        if (msg.reply)
            *msg.reply = "answer";
        return static_cast<int64_t>(msg.wParam) + msg.lParam;
    }};
};

TEST(WinMsgLocal, PostIsQueuedAndSendIsDirect) {
    Recorder r;
    std::string bytes = "queued bytes";
    EXPECT_TRUE(CWinMsg::PostMessage(r.window.GetHwnd(), zel::WM_USER + 5, 1, 2, bytes));
    bytes.assign("changed");  // the post keeps its own copy
    EXPECT_TRUE(r.calls.empty());

    CSendResult sent = CWinMsg::Send(r.window.GetHwnd(), zel::WM_USER + 6, 10, 20);
    ASSERT_EQ(r.calls.size(), 1u);  // the send ran before the queued post
    EXPECT_EQ(r.calls[0].message, zel::WM_USER + 6u);
    EXPECT_TRUE(sent.delivered);
    EXPECT_EQ(sent.result, 30);
    EXPECT_EQ(sent.data, "answer");

    QCoreApplication::processEvents();
    ASSERT_EQ(r.calls.size(), 2u);
    EXPECT_EQ(r.calls[1].message, zel::WM_USER + 5u);
    EXPECT_EQ(r.data[1], "queued bytes");
    EXPECT_EQ(r.calls[1].reply, nullptr);
}

TEST(WinMsgLocal, CopyDataCarriesSenderIdAndBytes) {
    Recorder r;
    std::string payload("\0\x01\xFF\xA4\x40", 5);
    CSendResult sent = CWinMsg::SendCopyData(r.window.GetHwnd(), 77, 153, payload);
    ASSERT_EQ(r.calls.size(), 1u);
    EXPECT_EQ(r.calls[0].message, zel::WM_COPYDATA);
    EXPECT_EQ(r.calls[0].copyId, 153u);
    EXPECT_EQ(r.calls[0].wParam, 77u);
    EXPECT_EQ(r.data[0], payload);
    EXPECT_EQ(sent.result, 77);
}

TEST(WinMsgLocal, IdsAreUniqueAndADeadIdFindsNothing) {
    zel::HWND dead = 0;
    {
        Recorder a, b;
        EXPECT_NE(a.window.GetHwnd(), 0u);
        EXPECT_NE(a.window.GetHwnd(), b.window.GetHwnd());
        EXPECT_TRUE(CWinMsg::IsWindow(a.window.GetHwnd()));
        dead = a.window.GetHwnd();
        // A post queued before the window goes is dropped, not delivered to a stranger.
        EXPECT_TRUE(CWinMsg::PostMessage(dead, zel::WM_USER));
    }
    QCoreApplication::processEvents();
    EXPECT_FALSE(CWinMsg::IsWindow(dead));
    EXPECT_FALSE(CWinMsg::PostMessage(dead, zel::WM_USER));
    CSendResult sent = CWinMsg::Send(dead, zel::WM_USER, 1, 1);
    EXPECT_FALSE(sent.delivered);
    EXPECT_EQ(sent.result, 0);
    EXPECT_FALSE(CWinMsg::IsWindow(0));
}

TEST(WinMsgLocal, WorkerThreadsReachTheWindowOnTheUiThread) {
    std::atomic<bool> onUiThread{true};
    int posts = 0;
    CMsgWindow window([&](const CMsg& msg) -> int64_t {
        if (QThread::currentThread() != QCoreApplication::instance()->thread())
            onUiThread = false;
        if (msg.message == zel::WM_USER + 1)
            ++posts;
        return msg.lParam * 2;
    });
    std::atomic<int64_t> result{0};
    std::atomic<bool> done{false};
    std::thread worker([&] {
        CWinMsg::PostMessage(window.GetHwnd(), zel::WM_USER + 1);
        result = CWinMsg::SendMessage(window.GetHwnd(), zel::WM_USER + 2, 0, 21);
        done = true;
    });
    while (!done)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    worker.join();
    QCoreApplication::processEvents();
    EXPECT_EQ(result, 42);
    EXPECT_EQ(posts, 1);
    EXPECT_TRUE(onUiThread);
}

TEST(WinMsgNames, OneHolderPerNameAndTheNameGoesWithTheWindow) {
    // A name as CEnvMgr makes it: long, with Big5 bytes from the installation path.
    std::string name = "Zelta_PELION" + std::string(200, 'x') + "\xA4\xA4\xA4\xE5";
    auto first = std::make_unique<Recorder>();
    Recorder second;
    EXPECT_EQ(CWinMsg::FindWindow(name), 0u);
    ASSERT_TRUE(first->window.SetName(name));
    EXPECT_FALSE(second.window.SetName(name));
    EXPECT_EQ(CWinMsg::FindWindow(name), first->window.GetHwnd());
    EXPECT_EQ(CWinMsg::FindWindow(name + "y"), 0u);

    first.reset();
    EXPECT_EQ(CWinMsg::FindWindow(name), 0u);
    ASSERT_TRUE(second.window.SetName(name));
    EXPECT_EQ(CWinMsg::FindWindow(name), second.window.GetHwnd());
}

TEST(WinMsgNames, TraceRecordsReachThePyTraceWindow) {
    Recorder viewer;
    ASSERT_TRUE(viewer.window.SetName("pyTrace"));
    CWinMsg::InstallTraceSender();
    CUtilLib::SetTraceEnabled(true);
    CUtilLib::BrelTrace("12", "\xA4\xA4\xA4\xE5 trace");
    CUtilLib::SetTraceEnabled(false);
    CUtilLib::BrelTrace("13", "not sent");
    CUtilLib::SetTraceSender({});
    ASSERT_EQ(viewer.calls.size(), 1u);
    EXPECT_EQ(viewer.calls[0].copyId, 1000u);
    EXPECT_EQ(viewer.data[0], CUtilLib::MakeTraceRecord("12", "\xA4\xA4\xA4\xE5 trace"));
}

// A runtime folder that others could enter, or a link planted in its place, is never used.
TEST(WinMsgNames, AnUnsafeRuntimeFolderIsNotUsed) {
    std::string saved = std::getenv("XDG_RUNTIME_DIR");
    TempDir open, linked, target;
    std::filesystem::create_directory(open.path() / "zelta");
    std::filesystem::permissions(open.path() / "zelta", std::filesystem::perms::all);
    std::filesystem::permissions(target.path(), std::filesystem::perms::owner_all);
    std::filesystem::create_directory_symlink(target.path(), linked.path() / "zelta");
    for (const TempDir* dir : {&open, &linked}) {
        ::setenv("XDG_RUNTIME_DIR", dir->str().c_str(), 1);
        CRuntimeDir::Reset();
        EXPECT_NE(CRuntimeDir::Path(), dir->str() + "/zelta");
    }
    ::setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
    CRuntimeDir::Reset();
    EXPECT_EQ(CRuntimeDir::Path(), saved + "/zelta");
}

// Without XDG_RUNTIME_DIR the folder in the temporary folder is used unless someone else made
// it first; then the folder goes under the user's home. Callers tell a held lock from no folder.
TEST(WinMsgNames, ATemporaryFolderTakenFirstGivesWayToOneUnderHome) {
    const char* names[] = {"XDG_RUNTIME_DIR", "TMPDIR", "HOME", "XDG_CACHE_HOME"};
    std::vector<std::optional<std::string>> saved;
    for (const char* name : names) {
        const char* value = std::getenv(name);
        saved.push_back(value ? std::optional<std::string>(value) : std::nullopt);
        ::unsetenv(name);
    }
    TempDir tmp, home;
    std::filesystem::path taken = tmp.path() / ("zelta-" + std::to_string(::geteuid()));
    std::filesystem::create_directory(taken);
    std::filesystem::permissions(taken, std::filesystem::perms::all);
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(taken.c_str(), 65534, 65534), 0);
    }
    ::setenv("TMPDIR", tmp.str().c_str(), 1);
    ::setenv("HOME", home.str().c_str(), 1);
    CRuntimeDir::Reset();
    std::string dir = CRuntimeDir::Path();
    EXPECT_EQ(dir.rfind(home.str() + "/.cache/zelta/run-", 0), 0u) << dir;
    EXPECT_EQ(std::filesystem::status(dir).permissions(), std::filesystem::perms::owner_all);
    CInstanceLock first, second;
    EXPECT_EQ(first.TryAcquire("ZeltaSem"), CInstanceLock::Outcome::Acquired);
    EXPECT_EQ(second.TryAcquire("ZeltaSem"), CInstanceLock::Outcome::Busy);
    first.Release();

    ::unsetenv("HOME");
    CRuntimeDir::Reset();
    EXPECT_EQ(CRuntimeDir::Path(), "");
    EXPECT_EQ(second.TryAcquire("ZeltaSem"), CInstanceLock::Outcome::NoRuntimeFolder);

    for (size_t i = 0; i < saved.size(); ++i) {
        if (saved[i])
            ::setenv(names[i], saved[i]->c_str(), 1);
        else
            ::unsetenv(names[i]);
    }
    CRuntimeDir::Reset();
    EXPECT_EQ(CRuntimeDir::Path(), *saved[0] + "/zelta");
}

TEST(WinMsgFrames, ReaderSplitsAStreamCutAnywhere) {
    std::string stream;
    winmsg::AppendFrame(stream, winmsg::FrameKind::CopyData, 7, 0x10002, 153, 0x1122334455667788ull, -5,
                        std::string(300, 'a'));
    winmsg::AppendFrame(stream, winmsg::FrameKind::Post, 0, 3, zel::WM_USER, 0, 0, {});
    for (size_t cut = 0; cut <= stream.size(); ++cut) {
        winmsg::CFrameReader reader;
        std::vector<winmsg::CFrame> frames;
        winmsg::CFrame frame;
        reader.Append(stream.data(), cut);
        while (reader.Next(frame))
            frames.push_back(frame);
        reader.Append(stream.data() + cut, stream.size() - cut);
        while (reader.Next(frame))
            frames.push_back(frame);
        ASSERT_EQ(frames.size(), 2u) << "cut at " << cut;
        EXPECT_EQ(frames[0].kind, winmsg::FrameKind::CopyData);
        EXPECT_EQ(frames[0].seq, 7u);
        EXPECT_EQ(frames[0].target, 0x10002u);
        EXPECT_EQ(frames[0].message, 153u);
        EXPECT_EQ(frames[0].wParam, 0x1122334455667788ull);
        EXPECT_EQ(frames[0].lParam, -5);
        EXPECT_EQ(frames[0].data, std::string(300, 'a'));
        EXPECT_EQ(frames[1].kind, winmsg::FrameKind::Post);
        EXPECT_TRUE(frames[1].data.empty());
    }
}

// Once a large frame is taken (a pushed report of tens of MiB), its bytes live in the taken frame
// alone: the reader keeps no copy of them for the next frame.
TEST(WinMsgFrames, AReaderLetsGoOfALargeFrameOnceItIsTaken) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer keeps freed memory in quarantine";
#endif
    const auto resident = [] {
        long pages = 0, residentPages = 0;
        std::ifstream("/proc/self/statm") >> pages >> residentPages;
        return size_t(residentPages) * size_t(::sysconf(_SC_PAGESIZE));
    };
    constexpr size_t kBytes = size_t(48) << 20;
    winmsg::CFrameReader reader;
    {
        std::string stream;
        winmsg::AppendFrame(stream, winmsg::FrameKind::CopyData, 0, 1, 85, 0, 0, std::string(kBytes, 'r'));
        reader.Append(stream.data(), stream.size());
    }
    const size_t holding = resident();
    {
        winmsg::CFrame frame;
        ASSERT_TRUE(reader.Next(frame));
        EXPECT_EQ(frame.data.size(), kBytes);
    }
    EXPECT_EQ(reader.Buffered(), 0u);
    EXPECT_LT(resident() + kBytes / 2, holding);
    // The reader still reads on.
    std::string next;
    winmsg::AppendFrame(next, winmsg::FrameKind::Post, 0, 3, zel::WM_USER, 0, 0, "after");
    reader.Append(next.data(), next.size());
    winmsg::CFrame frame;
    ASSERT_TRUE(reader.Next(frame));
    EXPECT_EQ(frame.data, "after");
}

TEST(WinMsgFrames, ABrokenStreamStopsTheReader) {
    struct Case {
        const char* what;
        uint32_t length;
        uint8_t kind;
    };
    for (Case c : {Case{"unknown kind", 0, 9}, Case{"zero kind", 0, 0},
                   Case{"oversized", winmsg::kMaxFrameBytes + 1, 1}}) {
        std::string stream(winmsg::kFrameHeader, '\0');
        for (int i = 0; i < 4; ++i)
            stream[static_cast<size_t>(i)] = static_cast<char>(c.length >> (8 * i));
        stream[4] = static_cast<char>(c.kind);
        winmsg::CFrameReader reader;
        reader.Append(stream.data(), stream.size());
        winmsg::CFrame frame;
        EXPECT_FALSE(reader.Next(frame)) << c.what;
        EXPECT_TRUE(reader.Broken()) << c.what;
    }
}

}  // namespace
