// VM methods for prices: display formats and divisors of a code, the tick at a price, order
// prices snapped to the tick grid within the day's limits, price ladders one tick apart, change
// and change rate, and the small helpers sqrt, alpha and gamma of the same family.

#include "CodeKinds.h"
#include "IZelForm.h"
#include "IZelFormVar.h"
#include "../vm/ScriptCalls.h"
#include "TickTable.h"
#include "ZelCommon/system/Prompt.h"
#include "ZelCommon/format/TextNumber.h"
#include "ZelCommon/UtilLib.h"
#include "../engine/ZelScript.h"

#include <QWidget>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {
using namespace zel::script;

PyObject* PriceFormatOf(PyObject* vm, PyObject* args, bool atm) {
    const char* code = nullptr;
    int mode = 0;
    if (!PyArg_ParseTuple(args, "s|i", &code, &mode)) return BadArguments();
    if (!EngineOf(vm)) return nullptr;
    return Guarded([&] { return ToPyStr(PriceFormat(Big5Arg(code), atm, mode == 1)); });
}

PyObject* PriceDivideOf(PyObject* vm, PyObject* args, bool atm) {
    const char* code = nullptr;
    if (!PyArg_ParseTuple(args, "s", &code)) return BadArguments();
    if (!EngineOf(vm)) return nullptr;
    return Guarded([&] { return ToPyStr(PriceDivide(Big5Arg(code), atm)); });
}

PyObject* GetPriceFormat(PyObject* vm, PyObject* args) {
    return PriceFormatOf(vm, args, false);
}
PyObject* GetPriceDivide(PyObject* vm, PyObject* args) {
    return PriceDivideOf(vm, args, false);
}
PyObject* GetATMPriceFormat(PyObject* vm, PyObject* args) {
    return PriceFormatOf(vm, args, true);
}
PyObject* GetATMPriceDivide(PyObject* vm, PyObject* args) {
    return PriceDivideOf(vm, args, true);
}

// The code's kind, divisor and tick groups, with the tick file read.
struct Ticks {
    std::string code;
    std::string kind;
    long divisor = 1000;
    CTickTable table;
    std::vector<const TickBand*> bands;

    // Shows the designed message and gives false when the tick file cannot be opened. The
    // fallback key takes the stock ladder for codes on the "299" underlying when spotAsStock.
    bool Load(const std::string& codeText, bool spotAsStock) {
        code = codeText;
        kind = CodeType(code);
        divisor = static_cast<long>(zel::TextToLong(PriceDivide(code, false)));
        if (!table.Read()) {
            CPrompt::Show(CUtilLib::UTF8toANSI("無法開啟PriceUnit.txt檔案"));
            return false;
        }
        bands = table.Bands(MakeTickKey(code, kind));
        if (bands.empty())
            bands = table.Bands(FallbackKind(spotAsStock) + (IsOverseas(code) ? "FALL" : "ALL"));
        return true;
    }
    std::string FallbackKind(bool spotAsStock) const {
        return spotAsStock && SpotCode(code) == "299" ? "S" : kind;
    }
    double Display(long price) const { return static_cast<double>(price) / static_cast<double>(divisor); }
    // The first group whose bounds hold the integer price; null when none does.
    const TickBand* At(long price) const {
        for (const TickBand* band : bands)
            if (band->Holds(Display(price))) return band;
        return nullptr;
    }
    // The next price one tick up (or down): the candidate of the first group that holds it.
    std::optional<long> Step(long price, bool up) const {
        for (const TickBand* band : bands) {
            const double display = Display(price) + (up ? band->unit : -band->unit);
            const long candidate = IntegerPrice(static_cast<double>(divisor) * display);
            if (band->Holds(Display(candidate))) return candidate;
        }
        return std::nullopt;
    }
};

// Snaps a price onto the tick grid of its band, upwards or downwards; unchanged off every band.
long Snap(const Ticks& ticks, long price, bool up) {
    const TickBand* band = ticks.At(price);
    const long tick = band ? band->Tick(ticks.divisor) : 0;
    if (tick <= 0 || price % tick <= 0) return price;
    return up ? price + tick - price % tick : price - price % tick;
}

// Finds the variables of the names, in order; false with the error of the first one missing.
bool NeedVars(IZelForm* form, std::initializer_list<std::pair<const char*, IZelFormVar**>> names) {
    for (const auto& [name, variable] : names)
        if (!(*variable = NeedVar(form, Big5Arg(name)))) return false;
    return true;
}

PyObject* GetPriceUnit(PyObject* vm, PyObject* args) {
    const char *codeName = nullptr, *priceName = nullptr;
    int direction = -1;
    if (!PyArg_ParseTuple(args, "ss|i", &codeName, &priceName, &direction)) return BadArguments();
    return Guarded([&]() -> PyObject* {
        IZelForm* form = FormOf(vm);
        IZelFormVar *codes = nullptr, *prices = nullptr;
        if (!form || !NeedVars(form, {{codeName, &codes}, {priceName, &prices}})) return nullptr;
        Ticks ticks;
        if (!ticks.Load(codes->GetStr(0), true)) return Int(0);
        const long price = IntegerPrice(static_cast<double>(ticks.divisor) * prices->GetDouble(0));
        for (const TickBand* band : ticks.bands)
            if (band->HoldsToward(ticks.Display(price), direction)) return ToPyStr(band->unitText);
        return ToPyStr("1");
    });
}

// r = the integer part of (base x (1 + percent / 100) + 0.99), the factor in single precision.
long PercentOf(double base, double percent) {
    const float factor = 1.0f + static_cast<float>(percent) / 100.0f;
    return static_cast<long>(base * static_cast<double>(factor) + 0.99);
}

PyObject* GetOrdPrice(PyObject* vm, PyObject* args) {
    const char *codeName = nullptr, *baseName = nullptr, *upperName = nullptr, *lowerName = nullptr;
    const char *outName = nullptr, *percentText = nullptr, *floorName = nullptr, *floorText = nullptr;
    const char* kindName = nullptr;
    int roundUp = 1;
    if (!PyArg_ParseTuple(args, "ssssss|ssis", &codeName, &baseName, &upperName, &lowerName, &outName,
                          &percentText, &floorName, &floorText, &roundUp, &kindName))
        return BadArguments();
    return Guarded([&]() -> PyObject* {
        IZelForm* form = FormOf(vm);
        IZelFormVar *codes = nullptr, *bases = nullptr, *uppers = nullptr, *lowers = nullptr, *out = nullptr;
        if (!form || !NeedVars(form, {{codeName, &codes},
                                      {baseName, &bases},
                                      {upperName, &uppers},
                                      {lowerName, &lowers},
                                      {outName, &out}}))
            return nullptr;
        double floorPercent = 0;
        IZelFormVar* floorBases = nullptr;
        if (floorName && floorText) {
            floorPercent = zel::TextToDouble(floorText);
            floorBases = form->GetFormVar(Big5Arg(floorName).c_str());
            if (floorPercent != 0 && !floorBases && !NeedVar(form, Big5Arg(floorName))) return nullptr;
        }
        IZelFormVar* kinds = nullptr;
        if (kindName && !(kinds = NeedVar(form, Big5Arg(kindName)))) return nullptr;

        Ticks ticks;
        if (!ticks.Load(codes->GetStr(0), false)) return Int(0);
        const double percent = zel::TextToDouble(percentText);
        const int rows = codes->GetSize();
        out->RemoveAll();
        out->SetSize(rows);
        for (int row = 0; row < rows; ++row) {
            long price = PercentOf(bases->GetDouble(row), percent);
            const long upper = uppers->GetLong(row), lower = lowers->GetLong(row);
            long floor = 0;
            if (floorPercent != 0)
                floor = Snap(ticks, PercentOf(floorBases->GetDouble(row), floorPercent), roundUp == 1);
            const TickBand* band = ticks.At(price);
            const long tick = band ? band->Tick(ticks.divisor) : 0;
            if (!band) {
                out->SetLong(static_cast<int32_t>(price), row);
                continue;
            }
            if (tick > 0 && price % tick > 0) {
                // An order kind "4" rounds up, every other kind down, from this row on.
                if (kinds && kinds->GetSize() > 0) roundUp = kinds->GetStr(row) == "4" ? 1 : 0;
                price = Snap(ticks, price, roundUp == 1);
            }
            const long result = price < floor ? floor : std::max(std::min(price, upper), lower);
            out->SetLong(static_cast<int32_t>(result), row);
        }
        return Int(1);
    });
}

PyObject* GetOpmPrice(PyObject* vm, PyObject* args) {
    const char *codeName = nullptr, *priceName = nullptr, *upperName = nullptr, *lowerName = nullptr;
    const char* outName = nullptr;
    int steps = 5;
    if (!PyArg_ParseTuple(args, "sssss|i", &codeName, &priceName, &upperName, &lowerName, &outName, &steps))
        return BadArguments();
    return Guarded([&]() -> PyObject* {
        IZelForm* form = FormOf(vm);
        IZelFormVar *codes = nullptr, *prices = nullptr, *uppers = nullptr, *lowers = nullptr, *out = nullptr;
        if (!form || !NeedVars(form, {{codeName, &codes},
                                      {priceName, &prices},
                                      {upperName, &uppers},
                                      {lowerName, &lowers},
                                      {outName, &out}}))
            return nullptr;
        Ticks ticks;
        if (!ticks.Load(codes->GetStr(0), true)) return Int(0);
        steps = std::max(steps, 0);
        if (!WithinCap(Big5Arg(outName), 2LL * steps + 1)) return nullptr;
        out->RemoveAll();
        out->SetSize(2 * steps + 1);
        const long centre = IntegerPrice(static_cast<double>(ticks.divisor) * prices->GetDouble(0));
        const long upper = uppers->GetLong(0), lower = lowers->GetLong(0);
        out->SetLong(static_cast<int32_t>(centre), steps);
        // Downwards from the centre into slots N-1 .. 0, then upwards into N+1 .. 2N; a slot past
        // a limit holds 0 and the next step starts from that 0.
        for (bool up : {false, true}) {
            long current = centre;
            for (int n = 1; n <= steps; ++n) {
                const int slot = up ? steps + n : steps - n;
                if (std::optional<long> next = ticks.Step(current, up))
                    out->SetLong(static_cast<int32_t>(lower <= *next && *next <= upper ? *next : 0), slot);
                current = out->GetLong(slot);
            }
        }
        return Int(1);
    });
}

PyObject* GetUpDownOpmPrice(PyObject* vm, PyObject* args) {
    const char *codeName = nullptr, *upperName = nullptr, *lowerName = nullptr, *outName = nullptr;
    const char* referenceName = nullptr;
    if (!PyArg_ParseTuple(args, "ssss|s", &codeName, &upperName, &lowerName, &outName, &referenceName))
        return BadArguments();
    return Guarded([&]() -> PyObject* {
        IZelForm* form = FormOf(vm);
        IZelFormVar *codes = nullptr, *uppers = nullptr, *lowers = nullptr, *out = nullptr;
        if (!form ||
            !NeedVars(form,
                      {{codeName, &codes}, {upperName, &uppers}, {lowerName, &lowers}, {outName, &out}}))
            return nullptr;
        Ticks ticks;
        if (!ticks.Load(codes->GetStr(0), true)) return Int(0);
        const long start = IntegerPrice(lowers->GetDouble(0));
        long upper = uppers->GetLong(0);
        const long lower = lowers->GetLong(0);
        if (upper == 0 && lower == 0) {
            out->RemoveAll();
            return Int(1);
        }
        if (ticks.FallbackKind(true) == "S" && referenceName) {
            IZelFormVar* references = NeedVar(form, Big5Arg(referenceName));
            if (!references) {
                // The call has emptied its output by the time it looks the reference up: a
                // script reads no earlier ladder after the error.
                out->RemoveAll();
                return nullptr;
            }
            // A stock without effective limits shows prices up to twice its reference price.
            const long reference = references->GetLong(0);
            const float twice = 2.0f * static_cast<float>(reference);
            if (upper >= 999000 && lower == 1 && reference > 0 && static_cast<float>(upper) > twice)
                upper = static_cast<long>(twice);
        }
        // The walk ends where no group holds the next price, or where a tick of 0 would not move;
        // one that would pass the cap stores nothing.
        const std::string outVar = Big5Arg(outName);
        std::vector<int32_t> prices{static_cast<int32_t>(start)};
        for (long current = start;;) {
            std::optional<long> next = ticks.Step(current, true);
            if (!next || *next <= current || *next > upper || *next < lower) break;
            if (!WithinCap(outVar, static_cast<long long>(prices.size()) + 1)) return nullptr;
            prices.push_back(static_cast<int32_t>(*next));
            current = *next;
        }
        out->RemoveAll();
        out->SetSize(static_cast<int>(prices.size()));
        for (size_t slot = 0; slot < prices.size(); ++slot)
            out->SetLong(prices[slot], static_cast<int>(slot));
        return Int(1);
    });
}

PyObject* CalcDaebi(PyObject* vm, PyObject* args) {
    const char *priceName = nullptr, *baseName = nullptr, *changeName = nullptr, *rateName = nullptr;
    if (!PyArg_ParseTuple(args, "ssss", &priceName, &baseName, &changeName, &rateName)) return BadArguments();
    return Guarded([&]() -> PyObject* {
        IZelForm* form = FormOf(vm);
        IZelFormVar *prices = nullptr, *bases = nullptr, *changes = nullptr, *rates = nullptr;
        if (!form ||
            !NeedVars(form,
                      {{priceName, &prices}, {baseName, &bases}, {changeName, &changes}, {rateName, &rates}}))
            return nullptr;
        const int rows = prices->GetSize();
        changes->RemoveAll();
        changes->SetSize(rows);
        rates->RemoveAll();
        rates->SetSize(rows);
        const bool oneBase = bases->GetSize() == 1;
        for (int row = 0; row < rows; ++row) {
            const double price = prices->GetDouble(row), base = bases->GetDouble(oneBase ? 0 : row);
            changes->SetDouble(price - base, row);
            rates->SetDouble((price - base) / base * 10000, row);
        }
        Py_RETURN_NONE;
    });
}

PyObject* Sqrt(PyObject* vm, PyObject* args) {
    const char* number = nullptr;
    if (!PyArg_ParseTuple(args, "s", &number)) return BadArguments();
    if (!EngineOf(vm)) return nullptr;
    char text[384];
    zel::CLocaleSnprintf(text, sizeof text, "%f", std::sqrt(zel::TextToDouble(number)));
    return ToPyStr(text);
}

// Steps the opacity of the form's screen frame by 10 within 0 to 255; the engine keeps it.
PyObject* StepOpacity(PyObject* vm, int step) {
    IZelForm* form = FormOf(vm);
    if (!form) return nullptr;
    auto* engine = static_cast<CZelScript*>(EngineOf(vm));
    const int opacity = std::clamp((engine->GetOpacity() < 0 ? 255 : engine->GetOpacity()) + step, 0, 255);
    engine->SetOpacity(opacity);
    if (QWidget* window = form->GetFormWindow()) window->window()->setWindowOpacity(opacity / 255.0);
    Py_RETURN_NONE;
}

PyObject* Alpha(PyObject* vm, PyObject*) {
    return StepOpacity(vm, -10);
}

PyObject* Gamma(PyObject* vm, PyObject*) {
    return StepOpacity(vm, 10);
}

PyMethodDef kMethods[] = {
    {"CalcDaebi", CalcDaebi, METH_VARARGS, nullptr},
    {"GetPriceFormat", GetPriceFormat, METH_VARARGS, nullptr},
    {"GetPriceDivide", GetPriceDivide, METH_VARARGS, nullptr},
    {"GetATMPriceFormat", GetATMPriceFormat, METH_VARARGS, nullptr},
    {"GetATMPriceDivide", GetATMPriceDivide, METH_VARARGS, nullptr},
    {"GetOpmPrice", GetOpmPrice, METH_VARARGS, nullptr},
    {"GetOrdPrice", GetOrdPrice, METH_VARARGS, nullptr},
    {"GetPriceUnit", GetPriceUnit, METH_VARARGS, nullptr},
    {"alpha", Alpha, METH_VARARGS, nullptr},
    {"gamma", Gamma, METH_VARARGS, nullptr},
    {"sqrt", Sqrt, METH_VARARGS, nullptr},
    {"GetUpDownOpmPrice", GetUpDownOpmPrice, METH_VARARGS, nullptr},
    {nullptr, nullptr, 0, nullptr},
};
[[maybe_unused]] const bool kAdded = AddVMMethods(kMethods);
} // namespace
