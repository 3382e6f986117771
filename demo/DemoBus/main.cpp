// The demo broker's bus services, connected to the nats-server of the state folder as the
// service user (its password is read from the private state folder, never from the command line).
//   DemoBus --state DIR --bus-port P     prints "DemoBus ready" once it serves; stops on SIGTERM
// Served: the code lists ("SUB/<group>/<suffix>").

#include "BusUsers.h"
#include "CodeLists.h"
#include "msgbus/BusSession.h"

#include <openssl/crypto.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

int Fail(const std::string& text) {
    std::fprintf(stderr, "DemoBus: %s\n", text.c_str());
    return 1;
}

int OnMsg(CBusSession* session, CBusMsg* msg, void* user) {
    auto* lists = static_cast<CCodeLists*>(user);
    std::string topic;
    msg->GetDestination(topic);
    if (topic.rfind("SUB/", 0) != 0) return 0;
    const void* data = nullptr;
    size_t length = 0;
    std::string text;
    if (msg->GetBinaryAttachmentPtr(data, length) == kBusOk)
        text.assign(static_cast<const char*>(data), length);
    BusMsgPtr reply(CBusMsg::Alloc());
    reply->SetBinaryAttachmentString(lists->Apply(topic, text));
    session->SendReply(*msg, *reply);
    return 0;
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

    CCodeLists codeLists;
    CBusContext context;
    const std::string host = "127.0.0.1:" + std::to_string(portNumber);
    std::string password = users.PasswordOf(CBusUsers::ServiceUser());
    const char* props[] = {"SESSION_HOST",
                           host.c_str(),
                           "SESSION_VPN_NAME",
                           "demo",
                           "SESSION_USERNAME",
                           CBusUsers::ServiceUser(),
                           "SESSION_PASSWORD",
                           password.c_str(),
                           "SESSION_CLIENT_NAME",
                           "DemoBus",
                           "SESSION_RECONNECT_RETRIES",
                           "1000",
                           "SESSION_REAPPLY_SUBSCRIPTIONS",
                           "1",
                           nullptr,
                           nullptr};
    BusSessionCallbacks callbacks;
    callbacks.rxMsg = OnMsg;
    callbacks.rxMsgUser = &codeLists;
    std::unique_ptr<CBusSession> session;
    const int created = CBusSession::Create(props, context, callbacks, session);
    OPENSSL_cleanse(password.data(), password.size());
    if (created != kBusOk) return Fail("cannot make the bus session");
    if (session->Connect() != kBusOk) return Fail("cannot connect to the bus on " + host);
    if (session->TopicSubscribe("SUB/>", kBusSubscribeWaitForConfirm) != kBusOk)
        return Fail("cannot subscribe to the code-list requests");
    std::printf("DemoBus ready\n");
    std::fflush(stdout);
    int signal = 0;
    sigwait(&stop, &signal);
    session->Destroy();
    return 0;
}
