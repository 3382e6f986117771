#include "ScriptCalls.h"

#include "IZelForm.h"
#include "IZelFormVar.h"
#include "ZelCommon/UtilLib.h"
#include "ZelCommon/files/RegularFile.h"
#include "ZelCommon/files/ZelPath.h"

#include <algorithm>
#include <cctype>

namespace zel::script {
IZelForm* FormOf(PyObject* vm) {
    IZelScript* engine = EngineOf(vm);
    if (!engine) return nullptr;
    IZelForm* form = engine->GetOwner();
    if (!form) PyErr_SetString(PyExc_RuntimeError, "the script engine has no form");
    return form;
}

IZelFormVar* NeedVar(IZelForm* form, const std::string& name, bool withName) {
    IZelFormVar* variable = form->GetFormVar(name.c_str());
    if (!variable) RaiseRuntimeError(withName ? "[" + name + "] Formvar not found" : "Formvar not found");
    return variable;
}

PyObject* BadArguments() {
    PyErr_Clear();
    PyErr_BadArgument();
    return nullptr;
}

std::string Big5Arg(const char* utf8) {
    return utf8 ? Utf8ToBig5(utf8) : std::string();
}

std::vector<std::string> SplitList(const std::string& text) {
    std::vector<std::string> items;
    items.resize(static_cast<size_t>(CUtilLib::GetArgs(text, items)));
    return items;
}

std::string TrimRight(std::string text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.pop_back();
    return text;
}

std::string Trim(std::string text) {
    text = TrimRight(std::move(text));
    size_t first = 0;
    while (first < text.size() && std::isspace(static_cast<unsigned char>(text[first])))
        ++first;
    return text.substr(first);
}

PyObject* Int(long value) {
    return PyLong_FromLong(value);
}

Storage StorageOf(int kind) {
    switch (kind) {
    case 2:
        return Storage::ULong;
    case 3:
        return Storage::Double;
    case 4:
    case 5:
    case 8:
        return Storage::Text;
    default:
        return Storage::Long; // 1, 6 and 7
    }
}

void OpenFront(IZelFormVar& variable, int count) {
    const int size = variable.GetSize();
    if (count <= 0) return;
    variable.SetSize(size + count);
    // From the back, so that no element is overwritten before it moved; each in its own type, so
    // that none goes through text.
    switch (StorageOf(variable.GetType())) {
    case Storage::Double:
        for (int i = size - 1; i >= 0; --i)
            variable.SetDouble(variable.GetDouble(i), i + count);
        break;
    case Storage::Text:
        for (int i = size - 1; i >= 0; --i)
            variable.SetStr(variable.GetStr(i), i + count);
        break;
    case Storage::Long:
    case Storage::ULong:
        for (int i = size - 1; i >= 0; --i)
            variable.SetLong(variable.GetLong(i), i + count);
        break;
    }
    variable.SetChange();
}

bool OpenRegularFile(const std::string& path, CRegularFileStream& in) {
    return in.Open(CZelPath::Resolve(path).string());
}

bool LinesWithinCap(const std::string& big5Name, std::istream& in) {
    const std::istream::pos_type start = in.tellg();
    long long lines = 0;
    char last = '\n';
    char buffer[1 << 16];
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        const std::streamsize read = in.gcount();
        lines += std::count(buffer, buffer + read, '\n');
        last = buffer[read - 1];
        // A huge file takes long: the deadline's signal handler may end the count.
        if (PyErr_CheckSignals() < 0) return false;
    }
    in.clear();
    in.seekg(start);
    return WithinCap(big5Name, last == '\n' ? lines : lines + 1);
}
} // namespace zel::script
