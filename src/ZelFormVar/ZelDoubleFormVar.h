#pragma once
// Kind 3: doubles. Texts are "%f".

#include "FormVarArray.h"

class CZelDoubleFormVar : public CFormVarArray<double> {
public:
    const char* GetStrPtr(int index) override;
    std::string GetStr(int index) override;
    void SetStr(const std::string& value, int index) override;
    void InsertStr(const std::string& value, int index) override;
    int32_t GetLong(int index) override;
    void SetLong(int32_t value, int index) override { Store(value, index, false); }
    void InsertLong(int32_t value, int index) override { Insert(value, index); }
    uint32_t GetULong(int index) override;
    void SetULong(uint32_t value, int index) override { Store(value, index, false); }
    void InsertULong(uint32_t value, int index) override { Insert(value, index); }
    double GetDouble(int index) override;
    void SetDouble(double value, int index) override { Store(value, index, true); }
    void InsertDouble(double value, int index) override { Insert(value, index); }

protected:
    bool SizeSetsChange() const override { return false; }
    void AppendValues(IZelFormVar& other) override;
};
