// 10,000 type-40 trade ticks fed to the DDE server's real-time path: 50 open topics of the
// shipped quote query, each with hot links on LAST, HIGH, VOL and TOTVOL held by a client of
// this process on the local socket; every tick changes the four, and a run ends once the
// clients have received every value. As the baseline, the same items read out of the same
// records with CPacketData and formatted with CFmtString. Prints the ratio (goal: at most 3).

#include "TempDir.h"
#include "ZelCommon/files/EnvMgr.h"
#include "ZelCommon/format/FmtString.h"
#include "ZelCommon/packet/PacketData.h"
#include "ZelDDEMgr.h"
#include "dde/DdeFrame.h"
#include "dde/DdeServer.h"
#include "winmsg/RuntimeDir.h"

#include "RatioReporter.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLocalSocket>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kTopics = 50;
constexpr int kRecords = 10000;
const char* const kItems[] = {"LAST", "HIGH", "VOL", "TOTVOL"};
constexpr int kLinks = 4;
// How long a batch's values or the links' answers may take before the run gives up.
constexpr int kWaitMs = 30000;

// Runs the event loop until done() holds; false once kWaitMs have passed without it.
template <typename Done>
bool WaitFor(Done done) {
    const QDeadlineTimer deadline(kWaitMs);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return true;
}

std::string Code(int n) {
    return std::to_string(1101 + n) + "  ";
}

// The n-th tick: code n % 50; the four linked values differ from that code's tick before.
std::string Tick(int n) {
    const int turn = n / kTopics;
    const int32_t last = 5000000 + (turn % 2) * 5000, high = 5100000 + (turn % 2) * 5000;
    CPacketData data;
    data.AddString(Code(n % kTopics), 42, '\0');
    for (int32_t value : {90000 + turn, last, 1, 5000, 14, 4990000, high, 4980000, 1 + turn % 2, 1000 + turn})
        data.AddLong(static_cast<uint32_t>(value));
    data.AddString(std::to_string(n * 5000), 20, '\0');
    for (int32_t value : {1, last, 0})
        data.AddLong(static_cast<uint32_t>(value));
    return std::string(reinterpret_cast<const char*>(data.GetData()), static_cast<size_t>(data.GetLength()));
}

// A client on the local socket that opens the links and counts the values it receives.
class Client {
public:
    explicit Client(const std::string& topic) {
        m_socket.connectToServer(QString::fromStdString(dde::CDdeServer::SocketPath("ZELDDE")));
        QObject::connect(&m_socket, &QLocalSocket::readyRead, [this] { Read(); });
        std::string frames = dde::EncodeFrame({dde::FrameKind::Connect, {dde::kProtocolVersion, "ZELDDE", topic}});
        for (const char* item : kItems)
            frames += dde::EncodeFrame({dde::FrameKind::AdviseStart, {item, dde::kFormatText}});
        m_socket.write(frames.data(), static_cast<qint64>(frames.size()));
    }
    int64_t acks = 0, values = 0;

private:
    void Read() {
        const QByteArray bytes = m_socket.readAll();
        m_pending.append(bytes.constData(), static_cast<size_t>(bytes.size()));
        size_t at = 0;
        while (m_pending.size() - at >= 5) {
            const auto* head = reinterpret_cast<const uint8_t*>(m_pending.data() + at);
            const size_t length = (size_t(head[0]) << 24) | (size_t(head[1]) << 16) | (size_t(head[2]) << 8) | head[3];
            if (m_pending.size() - at < 4 + length) break;
            const auto kind = static_cast<dde::FrameKind>(head[4]);
            if (kind == dde::FrameKind::Data) ++values;
            else if (kind == dde::FrameKind::Ack) ++acks;
            at += 4 + length;
        }
        m_pending.erase(0, at);
    }

    QLocalSocket m_socket;
    std::string m_pending;
};

struct Setup {
    CZelDDEMgr mgr;
    std::vector<std::unique_ptr<Client>> clients;
    std::vector<std::string> records;

    int64_t Values() const {
        int64_t total = 0;
        for (const auto& client : clients) total += client->values;
        return total;
    }
};

Setup* g_setup = nullptr;

void BM_DdeRealtime(benchmark::State& state) {
    Setup& s = *g_setup;
    for (auto _ : state) {
        const int64_t expected = s.Values() + int64_t(kRecords) * kLinks;
        for (int r = 0; r < kRecords; ++r) {
            const std::string& record = s.records[static_cast<size_t>(r)];
            s.mgr.OnRealtimeEvent("40," + Code(r % kTopics), reinterpret_cast<const uint8_t*>(record.data()),
                                  static_cast<long>(record.size()));
        }
        if (!WaitFor([&] { return s.Values() >= expected; })) {
            std::fprintf(stderr, "BM_DdeRealtime: %lld of %lld values came within %d s\n",
                         static_cast<long long>(s.Values() - (expected - int64_t(kRecords) * kLinks)),
                         static_cast<long long>(int64_t(kRecords) * kLinks), kWaitMs / 1000);
            state.SkipWithError("DDE values stopped coming");
            break;
        }
    }
    state.counters["records"] = kRecords;
}

void BM_ReadAndFormat(benchmark::State& state) {
    Setup& s = *g_setup;
    const char* const price = "DIV(10000),FVAL(%.2f)";
    const char* const volume = "COMMA(T)";
    std::vector<std::string> values(7);
    for (auto _ : state) {
        for (int r = 0; r < kRecords; ++r) {
            const std::string& record = s.records[static_cast<size_t>(r)];
            // The items of the quote query that the tick holds: CODE, then TIME .. TOTVOL, of
            // which LAST, OPEN, HIGH, LOW, VOL and TOTVOL are shown.
            CPacketData reader;
            reader.SetBuffer(record.data(), static_cast<int32_t>(record.size()));
            values[0] = CFmtString::GetFmtString("", reader.GetString(42));
            int32_t fields[10];
            for (int32_t& field : fields) field = reader.GetLong();
            values[1] = CFmtString::GetFmtString(price, std::to_string(fields[1]));
            values[2] = CFmtString::GetFmtString(price, std::to_string(fields[5]));
            values[3] = CFmtString::GetFmtString(price, std::to_string(fields[6]));
            values[4] = CFmtString::GetFmtString(price, std::to_string(fields[7]));
            values[5] = CFmtString::GetFmtString(volume, std::to_string(fields[8]));
            values[6] = CFmtString::GetFmtString(volume, std::to_string(fields[9]));
            benchmark::DoNotOptimize(values.data());
        }
    }
    state.counters["records"] = kRecords;
}

BENCHMARK(BM_DdeRealtime)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadAndFormat)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    TempDir runtime;
    ::setenv("XDG_RUNTIME_DIR", runtime.str().c_str(), 1);
    CRuntimeDir::Reset();
    QCoreApplication app(argc, argv);
    CEnvMgr::Reset(std::string(ZEL_SOURCE_DIR) + "/installation/Bin/Main");
    auto setup = std::make_unique<Setup>();
    if (setup->mgr.Create() != dde::CDdeServer::Outcome::Registered) {
        std::fprintf(stderr, "DdeRealtimeBench: the service did not start\n");
        return 1;
    }
    for (int t = 0; t < kTopics; ++t) setup->clients.push_back(std::make_unique<Client>("STOCK<Quote>" + Code(t)));
    // Every link answered: one CONNECT and four ADVSTART acknowledgements per client.
    auto linked = [&] {
        for (const auto& client : setup->clients)
            if (client->acks < 1 + kLinks) return false;
        return true;
    };
    if (!WaitFor(linked)) {
        std::fprintf(stderr, "DdeRealtimeBench: the links were not all answered within %d s\n", kWaitMs / 1000);
        return 1;
    }
    for (int n = 0; n < kRecords; ++n) setup->records.push_back(Tick(n));
    g_setup = setup.get();
    const int result =
        RunRatioBenchmarks(argc, argv, {{"BM_DdeRealtime", "BM_ReadAndFormat", "DDE real-time / read and format", 3}});
    g_setup = nullptr;
    setup.reset();
    CEnvMgr::Reset();
    return result;
}
