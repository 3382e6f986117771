#pragma once
// A form's script engine: holds the form's script as a module and runs its event functions.
// Operations in their designed slot order.

#include "IZelBase.h"
#include "IZelControl.h"

#include <string>
#include <string_view>
#include <vector>

class IZelForm;
struct _object;
using PyObject = _object;

class IZelScript : public IZelBase {
public:
    virtual void SetOwner(IZelForm* owner) = 0;
    virtual IZelForm* GetOwner() = 0;
    // Loads the module from the byte code when length > 0, else from the source text.
    virtual void LoadScript(const std::string& source, const unsigned char* byteCode, int length) = 0;
    // Runs the script function with the arguments of zel::SplitScriptArgs(arguments), each passed
    // as a string; the call is made with an argument tuple, never by building source text.
    // Nothing runs while the owner form is designed or no module is loaded. 0, or -1 when the
    // interpreter has no main module; script errors are reported by the engine itself.
    virtual int RunFunction(const std::string& function, const std::string& arguments) = 0;
    virtual int RunString(const std::string& statement) = 0;
    // The byte code that LoadScript accepts; false on a compile error.
    virtual bool CompileScript(const std::string& source, std::vector<unsigned char>& byteCode) = 0;
    virtual void BindControl(IZelControl* control) = 0;
    virtual void UnbindControl(IZelControl* control) = 0;
    virtual void BindControls(const CControlMap& controls) = 0;
    virtual void UnbindControls(const CControlMap& controls) = 0;
    virtual PyObject* GetModule() = 0;
    virtual void ReportRuntimeError() = 0;
    virtual void ReadStderr(std::string& text) = 0;
    virtual std::string GetName() = 0;
    virtual void RedirectStderr() = 0;
    virtual void RestoreStderr() = 0;
    // Runs the script function with one string argument per text, so that a value holding a
    // comma (an amount, a dropped value) stays whole. Otherwise as RunFunction.
    virtual int RunFunctionArgs(const std::string& function, const std::vector<std::string>& arguments) = 0;
};

namespace zel {
// The designed split of an event's argument text: empty text is no argument; otherwise every
// ',' separates two arguments (an argument cannot hold a comma). Calls each(piece) in order.
template <class Each> void ForEachScriptArg(std::string_view arguments, Each each) {
    if (arguments.empty()) return;
    // A byte loop: argument texts are short, shorter than a library search pays off for.
    std::string_view::size_type start = 0;
    for (std::string_view::size_type k = 0; k < arguments.size(); ++k) {
        if (arguments[k] != ',') continue;
        each(std::string_view(arguments.data() + start, k - start));
        start = k + 1;
    }
    each(std::string_view(arguments.data() + start, arguments.size() - start));
}

inline std::vector<std::string> SplitScriptArgs(const std::string& arguments) {
    std::vector<std::string> parts;
    ForEachScriptArg(arguments, [&parts](std::string_view piece) { parts.emplace_back(piece); });
    return parts;
}
} // namespace zel
