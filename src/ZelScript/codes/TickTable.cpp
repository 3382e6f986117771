#include "TickTable.h"

#include "CodeKinds.h"
#include "../vm/ScriptCalls.h"
#include "ZelCode/CodeTable.h"
#include "ZelCommon/files/EnvMgr.h"
#include "ZelCommon/files/RegularFile.h"
#include "ZelCommon/system/Prompt.h"
#include "ZelCommon/format/TextNumber.h"
#include "ZelCommon/UtilLib.h"

#include <cmath>
#include <set>

namespace zel::script {
bool TickBand::Holds(double x) const {
    return (!lower || *lower <= x) && (!upper || x <= *upper);
}

bool TickBand::HoldsToward(double x, int direction) const {
    if ((!lower || *lower < x) && (!upper || x < *upper)) return true;
    return (upper && x == *upper && direction < 0) || (lower && x == *lower && direction > 0);
}

long TickBand::Tick(long divisor) const {
    // The integer part, but a product such as 100 x 0.29 (28.999...) is 29.
    return static_cast<long>(std::floor(static_cast<double>(divisor) * unit + 1e-7));
}

bool CTickTable::Read() {
    const std::string path = CEnvMgr::GetDataDir() + "/PriceUnit.txt";
    CRegularFileStream file(path);
    if (!file) return false;
    static std::set<int> s_reported; // line numbers already reported
    m_bands.clear();
    std::string line;
    for (int number = 1; std::getline(file, line); ++number) {
        line = TrimRight(line.substr(0, 511));
        if (line.empty()) continue;
        std::vector<std::string> fields;
        fields.resize(static_cast<size_t>(CUtilLib::GetArgs(line, fields, ',', true)));
        if (fields.size() != 4) {
            if (s_reported.insert(number).second)
                CPrompt::Show(
                    "PriceUnit.txt line " + std::to_string(number) +
                    ": a line holds four fields (key, lower bound, upper bound, tick); it is left out");
            continue;
        }
        TickBand band;
        band.key = fields[0];
        if (!Trim(fields[1]).empty()) band.lower = zel::TextToDouble(fields[1]);
        if (!Trim(fields[2]).empty()) band.upper = zel::TextToDouble(fields[2]);
        band.unitText = fields[3];
        band.unit = zel::TextToDouble(fields[3]);
        m_bands.push_back(std::move(band));
    }
    return true;
}

std::vector<const TickBand*> CTickTable::Bands(const std::string& key) const {
    std::vector<const TickBand*> bands;
    for (const TickBand& band : m_bands)
        if (band.key == key) bands.push_back(&band);
    return bands;
}

long IntegerPrice(double value) {
    char text[64];
    zel::CLocaleSnprintf(text, sizeof text, "%.3f", value);
    return static_cast<long>(zel::TextToLong(text));
}

namespace {
bool Between(char c, char low, char high) {
    return c >= low && c <= high;
}

std::string StockTickKey(const std::string& code) {
    const char c1 = code.size() > 0 ? code[0] : 0, c2 = code.size() > 1 ? code[1] : 0;
    const char c5 = code.size() > 4 ? code[4] : 0, c6 = code.size() > 5 ? code[5] : 0;
    if (c1 == '0' && c2 == '1') return "SETF";
    if ((c1 == '0' && Between(c2, '3', '8')) || (c1 == '7' && Between(c2, '0', '3'))) return "SWAR";
    if (c1 == '0' && (c2 == '0' || c2 == '2')) return "SETF";
    if (c1 == 'F') return "SFEG";
    if (c1 == 'A' || c1 == 'C' || c1 == 'D') return "SCEN";
    const bool not91 = code.compare(0, 2, "91") != 0;
    if ((not91 && Between(c5, '1', '9')) || (not91 && c5 == '0' && Between(c6, '1', '9')) ||
        (c5 == 'F' && Between(c6, '1', '9')) || (c5 == 'G' && Between(c6, 'D', 'L')))
        return "SDES";
    return "ALL";
}
} // namespace

std::string MakeTickKey(const std::string& code, const std::string& kind) {
    if (kind == "S") return StockTickKey(code);
    const std::string spot = SpotCode(code);
    if (spot == "299") {
        std::string key;
        for (const char* market : {"future", "option"}) {
            const std::string stock = TrimRight(CCodeTable::GetCodeData(market, code, "StockCode"));
            if (stock.empty()) continue;
            if (stock.compare(0, 2, "01") == 0 || stock.compare(0, 2, "00") == 0) key = "SETF";
            break;
        }
        if (code.find('/', 1) != std::string::npos) key = "FSPR";
        return key;
    }
    if (!spot.empty() && kind == "O") return "OSTK";
    if (kind == "F") return kind + FuturesProduct(code);
    return kind + code.substr(0, 3);
}
} // namespace zel::script
