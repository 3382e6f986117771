#include "TestPaths.h"

#include <mutex>
#include <set>
#include <string>

namespace zel::testpaths {
namespace {

const char* Joined(const char* folder, const char* relative) {
    const std::string rel = relative ? relative : "";
    const std::string path = rel.empty() || rel == "." ? std::string(folder) : std::string(folder) + "/" + rel;
    // Callers keep the text as a string literal would be kept: each distinct path is stored once
    // for the life of the program (the set is never destroyed, so no exit-time order matters).
    static std::mutex lock;
    static auto* paths = new std::set<std::string>;
    std::lock_guard<std::mutex> guard(lock);
    return paths->insert(path).first->c_str();
}

}  // namespace

const char* InSource(const char* relative) { return Joined(ZEL_TEST_PATHS_SOURCE, relative); }
const char* InBuild(const char* relative) { return Joined(ZEL_TEST_PATHS_BUILD, relative); }

}  // namespace zel::testpaths
