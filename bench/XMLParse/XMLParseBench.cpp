// Opens a 1 MB form file with CXMLParser and walks every node (names, attributes, text), and
// does the same with tinyxml2 alone; prints the ratio of the two times at the end.

#include "ZelCommon/XMLNode.h"
#include "ZelCommon/XMLParser.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <tinyxml2.h>
#include <unistd.h>

namespace {

// A form as the form writer lays it out: controls with attributes and property elements, some
// of them Chinese text.
std::string MakeForm(size_t targetSize) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<FORM NAME='1001' CODE='1001'>\r\n";
    for (int n = 0; xml.size() < targetSize; ++n) {
        std::string id = std::to_string(n);
        xml += "\t<CONTROL TYPE='ZelEdit' NAME='edt" + id + "' ID='" + id + "'>\r\n";
        xml += "\t\t<RECT>" + id + ",10," + std::to_string(n + 80) + ",30</RECT>\r\n";
        xml += "\t\t<FORMVAR>T1001.OUT.PRICE" + id + "</FORMVAR>\r\n";
        xml += "\t\t<FORMAT>FVAL(%.2f),COMMA(T)</FORMAT>\r\n";
        xml += "\t\t<FONT>細明體,0,-12,400,0,0,0</FONT>\r\n";
        xml += "\t\t<TOOLTIP>成交價 " + id + "</TOOLTIP>\r\n";
        xml += "\t\t<EVENT NAME='OnChange' FUNC='edt" + id + "_OnChange'/>\r\n";
        xml += "\t</CONTROL>\r\n";
    }
    return xml + "</FORM>\r\n";
}

class FormFile {
public:
    FormFile() : m_path(std::filesystem::temp_directory_path() / ("zelbench-" + std::to_string(::getpid()) + ".xml")) {
        std::ofstream(m_path, std::ios::binary) << MakeForm(1 << 20);
    }
    ~FormFile() { std::filesystem::remove(m_path); }
    std::string path() const { return m_path.string(); }

private:
    std::filesystem::path m_path;
};

const FormFile& Form() {
    static FormFile form;
    return form;
}

size_t Walk(const CXMLNode& node) {
    size_t seen = 1;
    if (node.GetType() == CXMLNode::Element) {
        benchmark::DoNotOptimize(node.GetName());
        for (const auto& attribute : node.GetAttrs())
            benchmark::DoNotOptimize(attribute);
    } else {
        benchmark::DoNotOptimize(node.GetText());
    }
    for (const CXMLNode& child : node.GetChildren())
        seen += Walk(child);
    return seen;
}

size_t Walk(const tinyxml2::XMLNode* node) {
    size_t seen = 1;
    if (const tinyxml2::XMLElement* element = node->ToElement()) {
        benchmark::DoNotOptimize(element->Name());
        for (const tinyxml2::XMLAttribute* a = element->FirstAttribute(); a; a = a->Next()) {
            benchmark::DoNotOptimize(a->Name());
            benchmark::DoNotOptimize(a->Value());
        }
    } else {
        benchmark::DoNotOptimize(node->Value());
    }
    for (const tinyxml2::XMLNode* child = node->FirstChild(); child; child = child->NextSibling())
        seen += Walk(child);
    return seen;
}

void BM_CXMLParser_OpenAndWalk(benchmark::State& state) {
    const std::string path = Form().path();
    size_t nodes = 0;
    for (auto _ : state) {
        CXMLParser parser;
        if (!parser.Open(path, false)) {
            state.SkipWithError("the form does not open");
            return;
        }
        nodes = Walk(parser.GetRoot());
    }
    state.counters["nodes"] = static_cast<double>(nodes);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * std::filesystem::file_size(path)));
}

void BM_TinyXml2_LoadAndWalk(benchmark::State& state) {
    const std::string path = Form().path();
    size_t nodes = 0;
    for (auto _ : state) {
        tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
        if (document.LoadFile(path.c_str()) != tinyxml2::XML_SUCCESS) {
            state.SkipWithError("the form does not parse");
            return;
        }
        nodes = Walk(document.RootElement());
    }
    state.counters["nodes"] = static_cast<double>(nodes);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * std::filesystem::file_size(path)));
}

BENCHMARK(BM_CXMLParser_OpenAndWalk)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TinyXml2_LoadAndWalk)->Unit(benchmark::kMillisecond);

// The console report, keeping each benchmark's time for the ratio.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        // One time per benchmark: the run's, or the mean of its repetitions.
        for (const Run& run : runs)
            if (!run.error_occurred && (run.run_type == Run::RT_Iteration || run.aggregate_name == "mean"))
                times[run.run_name.function_name] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto wrapper = reporter.times.find("BM_CXMLParser_OpenAndWalk");
    auto library = reporter.times.find("BM_TinyXml2_LoadAndWalk");
    if (wrapper != reporter.times.end() && library != reporter.times.end() && library->second > 0)
        std::printf("CXMLParser / tinyxml2 alone: %.2f (goal: under 20 ms for the reader)\n",
                    wrapper->second / library->second);
    benchmark::Shutdown();
    return 0;
}
