// The library's dynamic symbols are exactly the names of its version script.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <set>
#include <string>

namespace {

std::set<std::string> ScriptNames() {
    std::ifstream in(ULMAR32_EXPORT_MAP);
    std::set<std::string> names;
    std::string line;
    const std::regex name(R"(^\s*([A-Za-z_][A-Za-z0-9_]*);\s*$)");
    std::smatch match;
    while (std::getline(in, line))
        if (std::regex_match(line, match, name))
            names.insert(match[1]);
    return names;
}

std::set<std::string> LibrarySymbols() {
    std::set<std::string> names;
    FILE* pipe = ::popen((std::string("nm -D --defined-only '") + ULMAR32_LIBRARY + "'").c_str(), "r");
    if (!pipe)
        return names;
    char line[512];
    while (std::fgets(line, sizeof line, pipe)) {
        char type = 0;
        char symbol[400] = {};
        if (std::sscanf(line, "%*s %c %399s", &type, symbol) == 2)
            names.insert(symbol);
    }
    ::pclose(pipe);
    return names;
}

TEST(ExportTableTest, TheLibraryExportsExactlyItsScript) {
    const std::set<std::string> script = ScriptNames();
    ASSERT_GE(script.size(), 12u);
    EXPECT_EQ(LibrarySymbols(), script);
}

} // namespace
