#include "MorrChart/analysis/StrategyCheck.h"

#include "MorrChart/analysis/FormulaText.h"
#include "ZelAnalData/ChartPropData.h"
#include "ZelAnalData/SysTradeProp.h"
#include "ZelCommon/files/EnvMgr.h"
#include "ZelCommon/UtilLib.h"

#include <QEventLoop>
#include <QProcess>
#include <QTimer>

namespace morr {
namespace {

// The helper's own start (the interpreter and the import of ZelAnalPy) is not the formula's
// time; on a loaded machine it may take seconds, but never this long.
constexpr int kStartLimitMs = 60000;

std::string WithoutCarriageReturns(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) out += text[i];
    return out;
}

void AppendSized(std::string& request, const std::string& text) {
    request += std::to_string(text.size()) + "\n" + text;
}

// What the helper reads: the five arguments by name (UTF-8) and value, then the formula text.
std::string MakeRequest(const CSysTradeProp& strategy, const std::string& formula) {
    std::string request;
    for (int k = 0; k < 5; ++k) {
        request += std::to_string(strategy.m_nArgValue[k]) + " ";
        AppendSized(request, CUtilLib::ANSItoUTF8(strategy.m_strArgName[k]));
        request += "\n";
    }
    AppendSized(request, formula);
    return request;
}

StrategyCheck Failed(std::string error, bool importFailed = false) {
    StrategyCheck check;
    check.ok = false;
    check.importFailed = importFailed;
    check.error = std::move(error);
    return check;
}

// The helper's answer: "ready", then "ok", or "error" and the text; "import" and the text when
// ZelAnalPy could not be imported.
StrategyCheck ReadAnswer(const std::string& answer) {
    const size_t ready = answer.starts_with("ready\n") ? 6 : 0;
    const size_t end = answer.find('\n', ready);
    const std::string word = answer.substr(ready, end == std::string::npos ? std::string::npos : end - ready);
    const std::string text = end == std::string::npos ? std::string() : answer.substr(end + 1);
    if (word == "ok") return {};
    if (word == "error") return Failed(text);
    if (word == "import") return Failed(text, true);
    return Failed("The strategy check ended without an answer.");
}

} // namespace

StrategyCheck CheckStrategyFormula(const CSysTradeProp& strategy, const std::string& formula, int limitMs) {
    CChartPropData definition;
    definition.m_nArgCount = 5;
    for (int k = 0; k < 5; ++k) {
        definition.m_nArg[k] = strategy.m_nArgValue[k];
        definition.m_strArgName[k] = strategy.m_strArgName[k];
    }
    const FormulaText text = MakeStrategyFormula(definition, WithoutCarriageReturns(formula));
    if (!text.error.empty()) return Failed(text.error);
    if (text.text.empty()) return {};

    QProcess helper;
    // Its own reports (a fatal interpreter error, a sanitizer's) reach the caller's log.
    helper.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    helper.setProgram(QString::fromStdString(CEnvMgr::GetBinDir() + "/ZelStrategyCheck"));
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    // A coarse timer may fire up to 5% early: the error says the formula ran longer than the limit.
    limit.setTimerType(Qt::PreciseTimer);
    std::string answer;
    bool ready = false;
    bool timedOut = false;
    QObject::connect(&helper, &QProcess::readyReadStandardOutput, &loop, [&] {
        answer += helper.readAllStandardOutput().toStdString();
        if (!ready && answer.starts_with("ready\n")) {
            ready = true;
            limit.start(limitMs);
        }
    });
    QObject::connect(&helper, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&helper, &QProcess::errorOccurred, &loop, [&](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) loop.quit();
    });
    QObject::connect(&limit, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        helper.kill();
        loop.quit();
    });
    helper.start();
    helper.write(QByteArray::fromStdString(MakeRequest(strategy, text.text)));
    helper.closeWriteChannel();
    limit.start(kStartLimitMs);
    // The editor keeps painting and its timers keep running while the formula runs; the user's
    // input waits for the answer, which comes within the limit.
    if (helper.state() != QProcess::NotRunning) loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (helper.error() == QProcess::FailedToStart)
        return Failed("The strategy check could not start " + helper.program().toStdString() + ": " +
                      helper.errorString().toStdString());
    if (helper.state() != QProcess::NotRunning) {
        helper.kill();
        helper.waitForFinished(-1);
    }
    answer += helper.readAllStandardOutput().toStdString();
    if (timedOut && ready)
        return Failed("TimeoutError: the formula ran longer than " + std::to_string(limitMs) + " ms and was stopped");
    if (timedOut) return Failed("The strategy check did not start in time.");
    return ReadAnswer(answer);
}

} // namespace morr
