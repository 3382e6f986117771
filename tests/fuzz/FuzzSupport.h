#pragma once
// What every fuzz harness shares: a check that stops the run (a finding under libFuzzer, a
// failed test under replay), a private scratch folder, and message boxes answered silently.

#include "ZelCommon/Prompt.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <unistd.h>

#define FUZZ_CHECK(condition)                                                                                \
    do {                                                                                                     \
        if (!(condition)) {                                                                                  \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition);               \
            std::abort();                                                                                    \
        }                                                                                                    \
    } while (0)

namespace fuzz {

// A folder of this process, removed when the process ends normally.
inline const std::filesystem::path& ScratchDir() {
    static const std::filesystem::path dir = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "zelfuzz-XXXXXX").string();
        FUZZ_CHECK(::mkdtemp(pattern.data()) != nullptr);
        static std::filesystem::path made = pattern;
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(made, ec);
        });
        return made;
    }();
    return dir;
}

inline void SilencePrompts() {
    CPrompt::SetHandler([](const std::string&, const std::string&, uint32_t) { return zel::IDOK; });
}

// Splits fuzz input into pieces at a separator byte sequence; the last piece takes the rest.
class Pieces {
public:
    Pieces(const uint8_t* data, size_t size) : m_rest(reinterpret_cast<const char*>(data), size) {}
    std::string_view Next(std::string_view separator = "\n--\n") {
        size_t at = m_rest.find(separator);
        std::string_view piece = m_rest.substr(0, at);
        m_rest = at == std::string_view::npos ? std::string_view() : m_rest.substr(at + separator.size());
        return piece;
    }
    bool Empty() const { return m_rest.empty(); }

private:
    std::string_view m_rest;
};

} // namespace fuzz
