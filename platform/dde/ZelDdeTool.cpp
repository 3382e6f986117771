// zeldde: a DDE client for users and spreadsheet macros (docs/dde.md).
//   zeldde request SERVICE TOPIC ITEM                          prints the value
//   zeldde advise SERVICE TOPIC ITEM [--count N] [--timeout S]  prints one line per value
// Exit codes: 0 values, 1 usage, 2 no such service, 3 refused or no data, 4 time-out.
#include "dde/DdeClient.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <string>

namespace {

enum Exit { kValues = 0, kUsage = 1, kNoService = 2, kRefused = 3, kTimeOut = 4 };

// Each call's wait for the service's answer.
constexpr int kAnswerMs = 10000;

int Usage() {
    std::fprintf(stderr,
                 "usage: zeldde request SERVICE TOPIC ITEM\n"
                 "       zeldde advise SERVICE TOPIC ITEM [--count N] [--timeout S]\n");
    return kUsage;
}

// Turns an outcome into the exit code and sends its message to stderr, so that stdout carries
// nothing but values. Closed and Refused leave the switch by break and share code 3.
int ExitOf(dde::CDdeClient::Result result, const dde::CDdeClient& client) {
    switch (result) {
    case dde::CDdeClient::Result::Ok: return kValues;
    case dde::CDdeClient::Result::NoService: std::fprintf(stderr, "zeldde: no such service\n"); return kNoService;
    case dde::CDdeClient::Result::TimedOut: std::fprintf(stderr, "zeldde: time-out\n"); return kTimeOut;
    case dde::CDdeClient::Result::Closed: std::fprintf(stderr, "zeldde: the service ended the conversation\n"); break;
    case dde::CDdeClient::Result::Refused:
        std::fprintf(stderr, "zeldde: refused: %s\n", client.GetReason().c_str());
        break;
    }
    return kRefused;
}

// A whole positive number, or -1.
long Number(const char* text) {
    // strtol stops at the first character it cannot use: end equal to text means no digits at all,
    // and a rest after the digits, as in "5s", is refused too. Zero is refused because main keeps
    // 0 for "no end" in count.
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    return end != text && *end == '\0' && value > 0 ? value : -1;
}

// Writes by length, so a value with a zero byte inside comes out whole. The flush lets a program
// reading through a pipe see each advise value as it arrives.
void Print(const std::string& value) {
    std::fwrite(value.data(), 1, value.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5) return Usage();
    const std::string command = argv[1];
    long count = 0;     // advise: stop after this many values (0: no end)
    long timeout = -1;  // advise: the whole run's seconds
    // Options follow the four fixed arguments in pairs of name and number. A name without its
    // number, or any option after request, ends in the usage text.
    for (int i = 5; i < argc; i += 2) {
        const std::string option = argv[i];
        if (command != "advise" || i + 1 >= argc) return Usage();
        const long value = Number(argv[i + 1]);
        if (value < 0) return Usage();
        if (option == "--count") count = value;
        else if (option == "--timeout") timeout = value;
        else return Usage();
    }
    if (command != "request" && command != "advise") return Usage();

    QCoreApplication app(argc, argv);
    dde::CDdeClient client;
    // The shorter of the run's limit and the usual wait: --timeout 3 gives 3000 ms, while
    // --timeout 60 or no option gives 10000.
    const int connectMs = timeout > 0 ? static_cast<int>(std::min<long>(timeout * 1000, kAnswerMs)) : kAnswerMs;
    dde::CDdeClient::Result result = client.Connect(argv[2], argv[3], connectMs);
    if (result != dde::CDdeClient::Result::Ok) return ExitOf(result, client);

    if (command == "request") {
        std::string value;
        result = client.Request(argv[4], value, kAnswerMs);
        if (result == dde::CDdeClient::Result::Ok) Print(value);
        return ExitOf(result, client);
    }

    result = client.StartAdvise(argv[4], connectMs);
    if (result != dde::CDdeClient::Result::Ok) return ExitOf(result, client);
    QElapsedTimer clock;
    clock.start();
    long printed = 0;
    while (count == 0 || printed < count) {
        // What remains of the limit for this one value: with --timeout 5 and 1800 ms gone, 3200.
        // Without the option it is -1.
        const int left = timeout > 0 ? static_cast<int>(timeout * 1000 - clock.elapsed()) : -1;
        if (timeout > 0 && left <= 0) break;
        std::string item, value;
        result = client.NextAdvise(item, value, left);
        if (result != dde::CDdeClient::Result::Ok) break;
        Print(value);
        ++printed;
    }
    // The link is stopped only while the conversation still stands. The outcome of the stop is
    // dropped, so it cannot change the exit code.
    if (result == dde::CDdeClient::Result::Ok || result == dde::CDdeClient::Result::TimedOut)
        client.StopAdvise(argv[4], kAnswerMs);
    // One printed value is enough for code 0, even if the wait later ran out or the service left.
    // With none printed, Ok can only come from the loop's own deadline check, so it is reported as
    // a time-out.
    if (printed > 0) return kValues;
    return ExitOf(result == dde::CDdeClient::Result::Ok ? dde::CDdeClient::Result::TimedOut : result, client);
}
