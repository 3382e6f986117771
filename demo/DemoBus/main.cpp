// The demo broker's bus services, connected to the nats-server of the state folder as the
// service user (its password is read from the private state folder, never from the command line).
//   DemoBus --state DIR --bus-port P     prints "DemoBus ready" once it serves; stops on SIGTERM
// Served: the code lists ("SUB/<group>/<suffix>"), the last-value cache and the JSON services
// ("REQ/HTS"), from a demo market of its own that walks as the broker's does; its quotes are
// published after every step.

#include "BusServices.h"
#include "state/BusUsers.h"
#include "MarketFeed.h"
#include "QuoteFeed.h"
#include "DemoBroker/DemoUsers.h"
#include "market/DemoMarket.h"
#include "market/MarketOrigin.h"
#include "market/ReferenceFile.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

int Fail(const std::string& text) {
    std::fprintf(stderr, "DemoBus: %s\n", text.c_str());
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    std::string stateDir, port;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--state") == 0)
            stateDir = argv[i + 1];
        else if (std::strcmp(argv[i], "--bus-port") == 0)
            port = argv[i + 1];
        else
            return Fail(std::string("unknown option ") + argv[i]);
    }
    if (argc % 2 == 0 || stateDir.empty() || port.empty())
        return Fail("usage: DemoBus --state DIR --bus-port PORT");
    char* end = nullptr;
    const long portNumber = std::strtol(port.c_str(), &end, 10);
    if (*end || portNumber <= 0 || portNumber > 65535) return Fail("--bus-port takes a port number");

    CBusUsers users;
    if (!users.Load(stateDir))
        return Fail("no message-bus users in " + stateDir + " (run DemoBroker --init first)");
    // SIGTERM and SIGINT are waited for below, never delivered to a thread of the bus.
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTERM);
    sigaddset(&stop, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);

    const DemoClock clock = [] { return QDateTime::currentDateTime(); };
    CDemoMarket market(CReferenceFile::Shipped(), clock, CDemoUsers::TradingAccounts);
    // The broker's market walks the same steps: both count them from the day's origin.
    market.SetStepOrigin(MarketOrigin(QString::fromStdString(stateDir), clock()), CDemoMarket::kStepInterval);
    // A bus started late in the day (a restart) serves the day so far from its first request, and
    // its feeds hear the market from the clock's step on, never the steps it missed.
    market.StepToClock();
    CBusServices services(market, clock);
    services.KeepCodeListsIn(stateDir + "/bus-code-lists.txt");
    std::string password = users.PasswordOf(CBusUsers::ServiceUser());
    std::string error;
    if (!services.Start("127.0.0.1:" + std::to_string(portNumber), password, error)) return Fail(error);
    auto feed = std::make_unique<CQuoteFeed>(market, services.CodeLists(),
                                             [&services](const std::string& topic, const std::string& payload) {
                                                 services.Publish(topic, payload);
                                             });
    auto marketFeed = std::make_unique<CMarketFeed>(
        market,
        [&services](const std::string& topic, const std::string& payload) { services.Publish(topic, payload); },
        [&services](const std::string& topic, const CBusContainer& map) { services.PublishMap(topic, map); });
    market.Start();
    std::printf("DemoBus ready\n");
    std::fflush(stdout);
    int signal = 0;
    sigwait(&stop, &signal);
    marketFeed.reset();
    feed.reset();
    services.Stop();
    market.Stop();
    return 0;
}
