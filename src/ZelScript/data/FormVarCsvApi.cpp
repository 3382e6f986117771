// VM methods CSVToFormVar and FormVarToCSV: whole tables of form variables to and from CSV files,
// one variable per column, one entry per line.

#include "IZelForm.h"
#include "IZelFormVar.h"
#include "../vm/ScriptCalls.h"
#include "ZelCommon/files/EnvMgr.h"
#include "ZelCommon/files/RegularFile.h"
#include "ZelCommon/UtilLib.h"
#include "ZelCommon/files/ZelPath.h"

#include <fstream>

namespace {
using namespace zel::script;

// Mode 0 puts a bare file name into the data folder; a name with "\" and mode 1 are used as given.
bool CsvPath(const std::string& file, long mode, std::string& path) {
    if (mode == 0 && file.find('\\') == std::string::npos)
        path = CEnvMgr::GetDataDir() + "/" + file;
    else if (mode == 0 || mode == 1)
        path = file;
    else
        return false;
    return true;
}

// A field with a comma goes in single quotes, the grouping the reader undoes.
std::string CsvField(const std::string& value) {
    return value.find(',') == std::string::npos ? value : "'" + value + "'";
}

PyObject* CSVToFormVar(PyObject* vm, PyObject* args) {
    const char* file = nullptr;
    const char* names = nullptr;
    long mode = 0;
    long keepEmpty = 0;
    if (!PyArg_ParseTuple(args, "ss|ll", &file, &names, &mode, &keepEmpty)) return BadArguments();
    IZelForm* form = FormOf(vm);
    if (!form) return nullptr;
    return Guarded([&]() -> PyObject* {
        std::string path;
        if (!CsvPath(Big5Arg(file), mode, path)) return Int(0);
        std::vector<std::string> list = SplitList(Big5Arg(names));
        if (list.empty()) list.emplace_back();
        std::vector<IZelFormVar*> variables;
        for (const std::string& name : list) {
            IZelFormVar* variable = NeedVar(form, name);
            if (!variable) return nullptr;
            variables.push_back(variable);
        }
        CRegularFileStream in;
        if (!OpenRegularFile(path, in)) return Int(0);
        // Each line is an entry of every variable: a file past the cap changes nothing.
        if (!LinesWithinCap(list[0], in)) return nullptr;
        for (IZelFormVar* variable : variables)
            variable->RemoveAll();
        std::vector<std::string> fields;
        std::string line;
        for (int row = 0; std::getline(in, line); ++row) {
            if (!line.empty() && line.back() == '\r') line.pop_back(); // a CR LF line end
            fields.clear();
            const int count = CUtilLib::GetArgs(line, fields, ',', keepEmpty != 0);
            for (size_t j = 0; j < variables.size() && j < static_cast<size_t>(count); ++j)
                variables[j]->InsertStr(fields[j], row);
        }
        return Int(1);
    });
}

PyObject* FormVarToCSV(PyObject* vm, PyObject* args) {
    const char* file = nullptr;
    const char* names = nullptr;
    long mode = 0;
    if (!PyArg_ParseTuple(args, "ss|l", &file, &names, &mode)) return BadArguments();
    IZelForm* form = FormOf(vm);
    if (!form) return nullptr;
    return Guarded([&]() -> PyObject* {
        const std::vector<std::string> list = SplitList(Big5Arg(names));
        IZelFormVar* first = list.empty() ? nullptr : form->GetFormVar(list[0].c_str());
        if (!first) Py_RETURN_NONE;
        std::string path;
        if (!CsvPath(Big5Arg(file), mode, path)) return Int(0);
        std::ofstream out(CZelPath::Resolve(path), std::ios::binary | std::ios::trunc);
        if (!out) Py_RETURN_NONE;
        std::vector<IZelFormVar*> variables;
        for (const std::string& name : list)
            variables.push_back(form->GetFormVar(name.c_str()));
        const int rows = first->GetSize();
        for (int row = 0; row < rows; ++row) {
            std::string text;
            for (size_t j = 0; j < variables.size(); ++j) {
                // The rows written so far stay, as they would for a reader of a partial file.
                if (!variables[j]) Py_RETURN_NONE;
                if (j) text += ',';
                text += CsvField(variables[j]->GetStr(row));
            }
            out << text << "\r\n";
        }
        out.flush();
        if (!out) Py_RETURN_NONE;
        return Int(1);
    });
}

PyMethodDef kMethods[] = {
    {"CSVToFormVar", CSVToFormVar, METH_VARARGS, nullptr},
    {"FormVarToCSV", FormVarToCSV, METH_VARARGS, nullptr},
    {nullptr, nullptr, 0, nullptr},
};
[[maybe_unused]] const bool kAdded = AddVMMethods(kMethods);
} // namespace
