// Colouring a formula text of 5,000 lines (every line tokenised and its formats applied, as
// setting the editor's text does) against the least any colouring must do: one pass over the
// same characters sorting each into its class.
#include "ZelMiscDlg/ColorRichEdit.h"

#include "RatioReporter.h"

#include <QApplication>

#include <benchmark/benchmark.h>

namespace {

constexpr int kLines = 5000;

const QString& Text() {
    static const QString text = [] {
        const char* const lines[] = {
            "# moving averages of the close",
            "fast = ma(c, 5) + ma(c, 10) * 0.5",
            "if fast > slow and v > 1.5e3: result = 'buy'",
            "slow = ema(c, 20) - 2 * stdev(c, 20)  # lower band",
            "return None if len(c) < 20 else (h - l) / o",
        };
        QString all;
        for (int i = 0; i < kLines; ++i)
            all += QString::fromLatin1(lines[i % 5]) + '\n';
        return all;
    }();
    return text;
}

CColorRichEdit& Editor() {
    static CColorRichEdit* edit = [] {
        auto* made = new CColorRichEdit;
        made->setPlainText(Text());
        return made;
    }();
    return *edit;
}

void BM_ColorLines(benchmark::State& state) {
    CColorRichEdit& edit = Editor();
    for (auto _ : state) {
        edit.ColorAll();
        benchmark::ClobberMemory();
    }
}

void BM_CharClassPass(benchmark::State& state) {
    const QString& text = Text();
    for (auto _ : state) {
        int classes[4] = {};
        for (const QChar c : text) {
            const char16_t u = c.unicode();
            const int kind = (u >= '0' && u <= '9') ? 0
                             : ((u | 0x20) >= 'a' && (u | 0x20) <= 'z') || u == '_' ? 1
                             : (u == '#' || u == '\'' || u == '"') ? 2
                                                                    : 3;
            ++classes[kind];
        }
        benchmark::DoNotOptimize(classes);
    }
}

// The tokens alone, without applying formats: what the colouring costs beyond Qt's text layout.
void BM_TokenizeLines(benchmark::State& state) {
    CColorRichEdit& edit = Editor();
    const QStringList lines = Text().split('\n');
    for (auto _ : state) {
        size_t spans = 0;
        for (const QString& line : lines)
            spans += edit.Tokenize(line).size();
        benchmark::DoNotOptimize(spans);
    }
}

BENCHMARK(BM_ColorLines);
BENCHMARK(BM_TokenizeLines);
BENCHMARK(BM_CharClassPass);

} // namespace

int main(int argc, char** argv) {
    int qtArgc = 1;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(qtArgc, argv);
    Editor();
    return RunRatioBenchmarks(argc, argv,
                              {{"BM_ColorLines", "BM_CharClassPass", "Colouring 5,000 lines / character pass", 3}});
}
