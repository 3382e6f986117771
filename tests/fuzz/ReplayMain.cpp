// Replays fuzz inputs through a harness without libFuzzer, so that the normal build runs the
// empty input, the seed corpus and every input that once found a fault as a test. Arguments are
// files or folders of inputs and libFuzzer's -runs=N and -max_total_time=S; other options are
// ignored.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

int main(int argc, char** argv) {
    if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&argc, &argv);
    long runs = -1;
    double maxSeconds = 0;
    std::vector<std::filesystem::path> inputs;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (std::strncmp(arg, "-runs=", 6) == 0)
            runs = std::atol(arg + 6);
        else if (std::strncmp(arg, "-max_total_time=", 16) == 0)
            maxSeconds = std::atof(arg + 16);
        else if (arg[0] == '-')
            continue;
        else if (std::filesystem::is_directory(arg)) {
            for (const auto& entry : std::filesystem::recursive_directory_iterator(arg))
                if (entry.is_regular_file()) inputs.push_back(entry.path());
        } else if (std::filesystem::is_regular_file(arg)) {
            inputs.emplace_back(arg);
        } else {
            std::fprintf(stderr, "replay: no input at %s\n", arg);
            return 2;
        }
    }
    std::sort(inputs.begin(), inputs.end());
    const auto start = std::chrono::steady_clock::now();
    // The empty input first: libFuzzer begins with it, so every harness must take it.
    std::fprintf(stderr, "replay: (empty)\n");
    LLVMFuzzerTestOneInput(std::vector<uint8_t>().data(), 0);
    long done = 0;
    for (const auto& path : inputs) {
        if (runs >= 0 && done >= runs) break;
        if (maxSeconds > 0 &&
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() > maxSeconds)
            break;
        std::ifstream in(path, std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::fprintf(stderr, "replay: %s\n", path.filename().c_str());
        LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
        ++done;
    }
    std::printf("replay: %ld of %zu inputs ran\n", done, inputs.size());
    return 0;
}
