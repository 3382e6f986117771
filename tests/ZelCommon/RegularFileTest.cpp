// Readers of whole files and of streams: only a regular file is read, judged on what was opened,
// so that a pipe put in the file's place is refused at once even in the middle of a check.

#include "ChildWait.h"
#include "HeldPipe.h"
#include "TempDir.h"
#include "ZelCommon/files/FileBytes.h"
#include "ZelCommon/files/RegularFile.h"
#include "ZelCommon/system/Prompt.h"
#include "ZelCommon/xml/XMLParser.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <thread>

namespace {

TEST(RegularFile, ReadsWholeFilesAndStreamsWithinTheirCap) {
    TempDir dir;
    const std::string path = dir.Write("a.txt", "one\ntwo\n").string();
    std::string bytes = "kept";
    EXPECT_FALSE(CFileBytes::Read(path, bytes, 7));  // one byte short: refused, nothing read
    EXPECT_EQ(bytes, "kept");
    ASSERT_TRUE(CFileBytes::Read(path, bytes, 8));
    EXPECT_EQ(bytes, "one\ntwo\n");
    EXPECT_TRUE(CFileBytes::Read(dir.Write("empty", "").string(), bytes));
    EXPECT_EQ(bytes, "");

    CRegularFileStream in(path);
    std::string line;
    ASSERT_TRUE(std::getline(in, line));
    EXPECT_EQ(line, "one");
    EXPECT_EQ(in.Size(), 8u);
    in.seekg(4);
    ASSERT_TRUE(std::getline(in, line));
    EXPECT_EQ(line, "two");
    // Opened again on something that is no regular file, the stream fails and reads nothing.
    for (const std::string& other : {dir.str(), dir.str() + "/none", std::string("/dev/zero")}) {
        EXPECT_FALSE(in.Open(other)) << other;
        EXPECT_FALSE(std::getline(in, line)) << other;
        EXPECT_FALSE(CFileBytes::Read(other, bytes)) << other;
    }
}

// The name is swapped back and forth between a file and a pipe without a writer while readers
// open it: none waits for a writer, in a child that is let go after a generous bound.
TEST(RegularFile, ANameSwappedForAPipeNeverMakesAReaderWait) {
    TempDir dir;
    const std::string name = dir.Write("form.xml", "<FORM/>").string();
    const std::string other = dir.str() + "/other";
    ASSERT_EQ(::mkfifo(other.c_str(), 0600), 0);
    const std::pair<const char*, std::function<void()>> readers[] = {
        {"CFileBytes::Read",
         [&] {
             std::string bytes;
             CFileBytes::Read(name, bytes);
         }},
        {"CRegularFileStream",
         [&] {
             CRegularFileStream in(name);
             std::string line;
             std::getline(in, line);
         }},
        {"CXMLParser::Open", [&] { CXMLParser().Open(name, false); }},
    };
    for (const auto& [reader, read] : readers) {
        const std::optional<int> exit = ExitOfChild([&, &read = read] {
            CPrompt::SetHandler([](const std::string&, const std::string&, uint32_t) { return 0; });
            std::atomic<bool> done = false;
            std::atomic<long> swaps = 0;
            std::thread swapper([&] {
                // The name is always there, a file or a pipe, and changes from one to the other.
                while (!done)
                    swaps += ::renameat2(AT_FDCWD, name.c_str(), AT_FDCWD, other.c_str(), RENAME_EXCHANGE) == 0;
            });
            while (swaps == 0)
                std::this_thread::yield();
            for (int i = 0; i < 200; ++i)
                read();
            done = true;
            swapper.join();
            return 0;
        });
        EXPECT_EQ(exit, std::optional<int>(0)) << reader;
    }
}

}  // namespace
