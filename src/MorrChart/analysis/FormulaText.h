#pragma once
// The text Python runs for one line of an indicator: "_ret_val_ = " and the line's formula with
// the definition's arguments, choices, data file and symbol code put in. Definition texts are
// Big5, the result is UTF-8. Only data goes in, never code: numbers are formatted, choices must
// be plain tokens, the file becomes a quoted string literal and the code a plain symbol.

#include <string>
#include <string_view>

class CChartPropData;

namespace morr {

struct FormulaContext {
    // The offline data folder, as the file system spells it.
    std::string offlineDir;
    // Whether the graph has a request; only then is "__code" replaced.
    bool hasRequest = false;
    // The request's symbol code (Big5).
    std::string code;
};

struct FormulaText {
    // UTF-8, ready to compile.
    std::string text;
    // Empty when the text may run; otherwise why it must not (UTF-8).
    std::string error;
};

FormulaText MakeFormula(const CChartPropData& definition, const std::string& formula,
                        const FormulaContext& context);

// The text Python runs for one strategy formula (trimmed): the arguments by placeholder,
// "_ret_val_ = " before its last line (the lines before run as statements), each argument name
// standing as a whole identifier replaced by its integer value, then the chosen MA and price
// types. An empty text for an empty formula.
FormulaText MakeStrategyFormula(const CChartPropData& definition, const std::string& formula);

// Letters, digits, "_" and "." only, at least one.
bool IsPlainToken(std::string_view text);
// Letters, digits, "." and "-" only, at least one.
bool IsPlainCode(std::string_view text);
// A file name without a folder: no separator, not "." or "..", no control character.
bool IsPlainFileName(std::string_view text);
// A single-quoted Python string literal of the UTF-8 text, escaped the way repr escapes.
std::string PythonLiteral(std::string_view text);

} // namespace morr
