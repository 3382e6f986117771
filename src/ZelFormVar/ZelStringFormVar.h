#pragma once
// Kinds 4, 5 and 8: texts. Numbers are stored as their "%d" or "%f" texts.

#include "FormVarArray.h"

class CZelStringFormVar : public CFormVarArray<std::string> {
public:
    const char* GetStrPtr(int index) override;
    std::string GetStr(int index) override;
    void SetStr(const std::string& value, int index) override { Store(value, index, true); }
    void InsertStr(const std::string& value, int index) override { Insert(value, index); }
    int32_t GetLong(int index) override;
    void SetLong(int32_t value, int index) override { Store(std::to_string(value), index, false); }
    void InsertLong(int32_t value, int index) override { Insert(std::to_string(value), index); }
    uint32_t GetULong(int index) override { return static_cast<uint32_t>(GetLong(index)); }
    // Formatted signed, as the design does: all ones becomes "-1".
    void SetULong(uint32_t value, int index) override { SetLong(static_cast<int32_t>(value), index); }
    void InsertULong(uint32_t value, int index) override { InsertLong(static_cast<int32_t>(value), index); }
    double GetDouble(int index) override;
    void SetDouble(double value, int index) override;
    void InsertDouble(double value, int index) override;

protected:
    void AppendValues(IZelFormVar& other) override;
};
