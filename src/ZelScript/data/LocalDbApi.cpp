// VM methods on the offline database that keeps downloaded daily figures (CreateDB, CreateTable,
// CloseDB, CloseTable, DelField, VerifyData, DLSave, CancelDB), the check whether a symbol's data
// file is current (DLCheck) and WaitIdle. Rows travel to the database as literal lists that it
// binds as statement parameters; table and field names come from its fixed layouts.

#include "IZelForm.h"
#include "IZelFormVar.h"
#include "MessagePump.h"
#include "../vm/ScriptCalls.h"
#include "ZelCommon/script/DB.h"
#include "ZelCommon/files/EnvMgr.h"
#include "ZelCommon/files/RegularFile.h"
#include "ZelCommon/script/OfflineTables.h"
#include "ZelCommon/UtilLib.h"
#include "ZelCommon/files/ZelPath.h"

#include <cstdint>
#include <ctime>

namespace {
using namespace zel::script;

bool g_saving = false; // a DLSave is running
int g_cancel = 0;      // the last CancelDB request; kept for scripts, nothing acts on it

constexpr size_t kMaxKey = 31;
constexpr size_t kMaxValueList = 1023;

PyObject* CreateDB(PyObject*, PyObject*) {
    CDB::CreateDB();
    Py_RETURN_NONE;
}

PyObject* CreateTable(PyObject*, PyObject* args) {
    const char* table = nullptr;
    if (!PyArg_ParseTuple(args, "s", &table)) return BadArguments();
    CDB::CreateTable(Big5Arg(table));
    Py_RETURN_NONE;
}

PyObject* CloseDB(PyObject*, PyObject*) {
    CDB::CloseDB();
    Py_RETURN_NONE;
}

PyObject* CloseTable(PyObject*, PyObject*) {
    CDB::CloseTable();
    Py_RETURN_NONE;
}

PyObject* DelField(PyObject*, PyObject* args) {
    const char* table = nullptr;
    const char* date = nullptr;
    if (!PyArg_ParseTuple(args, "ss", &table, &date)) return BadArguments();
    CDB::CreateDB();
    CDB::Delete(Big5Arg(table), Big5Arg(date));
    Py_RETURN_NONE;
}

PyObject* VerifyData(PyObject*, PyObject* args) {
    const char* table = nullptr;
    if (!PyArg_ParseTuple(args, "s", &table)) return BadArguments();
    return Guarded([&]() -> PyObject* {
        CDB::CreateDB();
        std::vector<std::string> dates;
        // Only a table of the layouts is named in the query, by the layout's own name.
        if (const COfflineTable* layout = COfflineTable::Find(Big5Arg(table), false))
            if (CDB::Select("SELECT DISTINCT " + COfflineTable::Quote(COfflineTable::kDate) + " FROM " +
                            COfflineTable::Quote(layout->name)))
                dates = CDB::m_db.GetList();
        CDB::CloseDB();
        PyObject* list = PyList_New(0);
        for (const std::string& date : dates) {
            PyObject* item = ToPyStr(date);
            if (!item || PyList_Append(list, item) != 0) {
                Py_XDECREF(item);
                Py_DECREF(list);
                return nullptr;
            }
            Py_DECREF(item);
        }
        return list;
    });
}

std::string SqlText(const std::string& text) {
    std::string literal = "'";
    for (char c : text) {
        literal += c;
        if (c == '\'') literal += '\'';
    }
    return literal + "'";
}

// One row of DLSave: the literal list of an insert and the assignments of the update that
// replaces an existing row of the same key.
struct SaveRow {
    std::string key;
    std::string values;
    std::string assignments;
};

PyObject* DLSave(PyObject* vm, PyObject* args) {
    const char* table = nullptr;
    const char* names = nullptr;
    const char* keyName = nullptr;
    if (!PyArg_ParseTuple(args, "sss", &table, &names, &keyName)) return BadArguments();
    if (g_saving) {
        PyErr_SetString(PyExc_RuntimeError, "DLSave is already saving; call it again when it has finished");
        return nullptr;
    }
    IZelForm* form = FormOf(vm);
    if (!form) return nullptr;
    struct Busy {
        Busy() { g_saving = true; }
        ~Busy() { g_saving = false; }
    } busy;
    return Guarded([&]() -> PyObject* {
        std::vector<std::string> list = SplitList(Big5Arg(names));
        if (list.empty()) list.emplace_back();
        std::vector<IZelFormVar*> variables;
        for (const std::string& name : list) {
            IZelFormVar* variable = NeedVar(form, name);
            if (!variable) return nullptr;
            variables.push_back(variable);
        }
        IZelFormVar* keys = NeedVar(form, Big5Arg(keyName));
        if (!keys) return nullptr;
        // Every row is built before the first is written, so an oversized one writes nothing.
        std::vector<SaveRow> rows(static_cast<size_t>(keys->GetSize()));
        for (size_t r = 0; r < rows.size(); ++r) {
            const int at = static_cast<int>(r);
            const std::string symbol = TrimRight(keys->GetStr(at));
            if (symbol.size() > kMaxKey) {
                PyErr_Format(PyExc_ValueError, "key of row %d is longer than %zu characters", at, kMaxKey);
                return nullptr;
            }
            const std::string first = std::to_string(variables[0]->GetLong(at));
            SaveRow& row = rows[r];
            row.key = symbol + "-" + first;
            row.values = SqlText(row.key) + "," + SqlText(symbol);
            row.assignments = std::string(COfflineTable::kCode) + "=" + SqlText(symbol);
            for (size_t j = 0; j < variables.size(); ++j) {
                const std::string value = std::to_string(variables[j]->GetLong(at));
                row.values += "," + value;
                row.assignments += ",\"" + list[j] + "\"=" + (j ? value : SqlText(value));
            }
            if (row.values.size() > kMaxValueList) {
                PyErr_Format(PyExc_ValueError, "values of row %d are longer than %zu characters", at,
                             kMaxValueList);
                return nullptr;
            }
        }
        // The screens stay alive during a long save; the rows no longer depend on the form.
        const std::string name = Big5Arg(table);
        for (const SaveRow& row : rows) {
            if (!CDB::Insert(name, row.values)) CDB::Update(name, row.assignments, row.key);
            PumpWaitingMessages();
        }
        return Int(0);
    });
}

int DateNumber(const std::tm& date, int yearsBack) {
    return (date.tm_year + 1900 - yearsBack) * 10000 + (date.tm_mon + 1) * 100 + date.tm_mday;
}

// The date that starts the last record of a symbol's data file; false when the file cannot
// tell it.
bool LastRecordDate(const std::string& path, int32_t& date) {
    CRegularFileStream in(CZelPath::Resolve(path).string());
    uint8_t bytes[4];
    auto readInt = [&](int32_t& value) {
        if (!in.read(reinterpret_cast<char*>(bytes), 4)) return false;
        value = static_cast<int32_t>(bytes[0] | bytes[1] << 8 | bytes[2] << 16 |
                                     static_cast<uint32_t>(bytes[3]) << 24);
        return true;
    };
    int32_t length = 0;
    if (!in || !readInt(length) || length < 4) return false;
    in.seekg(-static_cast<std::streamoff>(length), std::ios::end);
    return in && readInt(date);
}

PyObject* DLCheck(PyObject* vm, PyObject* args) {
    const char* folder = nullptr;
    const char* symbolsName = nullptr;
    const char* lastName = nullptr;
    const char* todayName = nullptr;
    int index = 0;
    if (!PyArg_ParseTuple(args, "ssssi", &folder, &symbolsName, &lastName, &todayName, &index))
        return BadArguments();
    IZelForm* form = FormOf(vm);
    if (!form) return nullptr;
    return Guarded([&]() -> PyObject* {
        const std::string sub = Big5Arg(folder);
        CZelPath::CreateDirectories(CEnvMgr::GetDataDir() + "/" + sub);
        IZelFormVar* symbols = NeedVar(form, Big5Arg(symbolsName));
        IZelFormVar* last = symbols ? NeedVar(form, Big5Arg(lastName)) : nullptr;
        IZelFormVar* today = last ? NeedVar(form, Big5Arg(todayName)) : nullptr;
        if (!today) return nullptr;
        last->SetSize(symbols->GetSize());
        today->SetSize(symbols->GetSize());
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        const std::string symbol = TrimRight(symbols->GetStr(index));
        today->SetLong(DateNumber(local, 0), index);
        int32_t date = 0;
        const bool known = LastRecordDate(CEnvMgr::GetDataDir() + "/" + sub + "/" + symbol + ".dat", date);
        // A missing or unreadable file counts as three years old, so it is downloaded again.
        last->SetLong(known ? date : DateNumber(local, 3), index);
        return Int(last->GetLong(index) == today->GetLong(index) ? 0 : 1);
    });
}

PyObject* CancelDB(PyObject*, PyObject* args) {
    int flag = 0;
    if (!PyArg_ParseTuple(args, "i", &flag)) return BadArguments();
    g_cancel = flag ? 1 : 0;
    Py_RETURN_NONE;
}

PyObject* WaitIdle(PyObject*, PyObject*) {
    PumpWaitingMessages();
    Py_RETURN_NONE;
}

PyMethodDef kMethods[] = {
    {"CreateDB", CreateDB, METH_VARARGS, nullptr},
    {"CreateTable", CreateTable, METH_VARARGS, nullptr},
    {"CloseDB", CloseDB, METH_VARARGS, nullptr},
    {"CloseTable", CloseTable, METH_VARARGS, nullptr},
    {"WaitIdle", WaitIdle, METH_VARARGS, nullptr},
    {"CancelDB", CancelDB, METH_VARARGS, nullptr},
    {"DLSave", DLSave, METH_VARARGS, nullptr},
    {"DLCheck", DLCheck, METH_VARARGS, nullptr},
    {"VerifyData", VerifyData, METH_VARARGS, nullptr},
    {"DelField", DelField, METH_VARARGS, nullptr},
    {nullptr, nullptr, 0, nullptr},
};
[[maybe_unused]] const bool kAdded = AddVMMethods(kMethods);
} // namespace
