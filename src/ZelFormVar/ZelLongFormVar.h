#pragma once
// Kinds 1, 2, 6 and 7: 32-bit integers. Kind 2 reads as unsigned in the two text getters.

#include "FormVarArray.h"

class CZelLongFormVar : public CFormVarArray<int32_t> {
public:
    const char* GetStrPtr(int index) override;
    std::string GetStr(int index) override;
    void SetStr(const std::string& value, int index) override;
    void InsertStr(const std::string& value, int index) override;
    int32_t GetLong(int index) override;
    void SetLong(int32_t value, int index) override { Store(value, index, true); }
    void InsertLong(int32_t value, int index) override { Insert(value, index); }
    uint32_t GetULong(int index) override { return static_cast<uint32_t>(GetLong(index)); }
    void SetULong(uint32_t value, int index) override { Store(static_cast<int32_t>(value), index, false); }
    void InsertULong(uint32_t value, int index) override { Insert(static_cast<int32_t>(value), index); }
    double GetDouble(int index) override { return GetLong(index); }
    void SetDouble(double value, int index) override;
    void InsertDouble(double value, int index) override;

protected:
    // The text of an element, formatted unsigned or signed.
    std::string Text(int index, bool asUnsigned);
    const char* TextPtr(int index, bool asUnsigned);
    void AppendValues(IZelFormVar& other) override;
};

// Formats unsigned whatever its kind; the form engine keeps kind 2 in CZelLongFormVar.
class CZelULongFormVar : public CZelLongFormVar {
public:
    const char* GetStrPtr(int index) override { return TextPtr(index, true); }
    std::string GetStr(int index) override { return Text(index, true); }
};
