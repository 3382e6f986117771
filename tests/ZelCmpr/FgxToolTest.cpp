/*
 * Runs the built fgx command-line tool as a child process and checks its exit status, its standard
 * output and the files it leaves. The fixture writes the inputs and supplies the paths from which
 * the shell command is put together. Files the tool packs are compared with those the codec module
 * writes, and the tool unpacks a module file in turn. Status 2 goes with a malformed command line,
 * 1 with refused input.
 */
#include "CodecFixture.h"

#include <cstdio>
#include <filesystem>
#include <sys/wait.h>

namespace {

struct ToolRun {
    int status;
    std::string output;
};

// Runs the fgx tool of this build with the arguments (plain paths, no quoting needed).
ToolRun Fgx(const std::string& arguments) {
    std::string command = std::string(ZEL_BINARY_DIR) + "/Bin/fgx " + arguments + " 2>/dev/null";
    // The status stays -1 when the pipe cannot be opened or the shell does not exit normally. No
    // test expects -1, so both show up as failures.
    ToolRun run{-1, {}};
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return run;
    char buffer[256];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        run.output.append(buffer, n);
    // pclose gives a wait status, not the exit code; WEXITSTATUS has a meaning only once WIFEXITED
    // holds.
    int status = ::pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

TEST_F(CodecTest, FgxToolPacksWhatTheModuleReadsAndUnpacksWhatItWrites) {
    const std::string xml = "<?xml version=\"1.0\" encoding=\"big5\"?>\r\n<MENU NAME='\xA5\x78\xBF\x6E'/>\r\n";
    std::string xmlPath = Write("menu.xml", xml);
    ASSERT_EQ(Fgx("pack 4294967295 " + xmlPath + " " + Path("menu.fgx")).status, 0);
    // The tool and the module write the same file.
    ASSERT_NE(m_codec->EncodeFile(Path("module.fgx").c_str(), xmlPath.c_str(), 4294967295u, 0), 0);
    EXPECT_EQ(Read("menu.fgx"), Read("module.fgx"));
    EXPECT_EQ(Decode(Path("menu.fgx")), xml);

    ToolRun unpack = Fgx("unpack " + Path("module.fgx") + " " + Path("back.xml"));
    EXPECT_EQ(unpack.status, 0);
    EXPECT_EQ(unpack.output, "4294967295\n");
    EXPECT_EQ(Read("back.xml"), xml);
}

TEST_F(CodecTest, FgxToolRefusesBadInput) {
    std::string xmlPath = Write("a.xml", "<A/>");
    Write("bad.fgx", "ZFGX\1\0\0\0garbage");
    // 4294967296 is 2^32, one more than the version that packs successfully in the test above.
    const std::pair<std::string, int> cases[] = {
        {"", 2},
        {"pack 1 " + xmlPath, 2},
        {"frob " + xmlPath + " x", 2},
        {"pack 4294967296 " + xmlPath + " " + Path("o.fgx"), 1},
        {"pack -1 " + xmlPath + " " + Path("o.fgx"), 1},
        {"pack 12x " + xmlPath + " " + Path("o.fgx"), 1},
        {"pack 1 " + Path("missing.xml") + " " + Path("o.fgx"), 1},
        {"pack 1 " + Path("bad.fgx") + " " + Path("o.fgx"), 1},
        {"unpack " + Path("bad.fgx") + " " + Path("o.xml"), 1},
        {"unpack " + xmlPath + " " + Path("o.xml"), 1},
        {"pack 1 " + xmlPath + " " + Path("none/o.fgx"), 1},
    };
    for (const auto& [arguments, status] : cases)
        EXPECT_EQ(Fgx(arguments).status, status) << arguments;
    // The refused commands share these output names, so one check after the loop covers them.
    EXPECT_FALSE(std::filesystem::exists(Path("o.fgx")));
    EXPECT_FALSE(std::filesystem::exists(Path("o.xml")));
}

TEST_F(CodecTest, FgxToolUnpacksNoMoreThanAFormFileMayHold) {
    // A small file that unpacks one byte past the cap, and a (sparse) file past it unread.
    std::string big(64u << 20, ' ');
    big.replace(0, 4, "<A/>");
    big += ' ';
    ASSERT_EQ(Fgx("pack 1 " + Write("big.xml", big) + " " + Path("bomb.fgx")).status, 0);
    big.clear();
    EXPECT_LT(std::filesystem::file_size(Path("bomb.fgx")), 1u << 20);
    std::filesystem::resize_file(Write("huge.fgx", Read("bomb.fgx")), 2ull << 30);
    for (const char* name : {"bomb.fgx", "huge.fgx"}) {
        EXPECT_EQ(Fgx("unpack " + Path(name) + " " + Path("o.xml")).status, 1) << name;
        EXPECT_FALSE(std::filesystem::exists(Path("o.xml"))) << name;
    }
}

}  // namespace
