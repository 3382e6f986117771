#pragma once
// The base form variable: names, kind, changed flag and the text buffer of the numeric kinds.
// Its value operations do nothing; the typed classes hold the values. A kind outside 1 to 8
// makes no storage, and every value operation then does nothing.

#include "IZelFormVar.h"

#include <memory>

class CZelFormVar : public IZelFormVar {
public:
    static constexpr int kBufferSize = 256;

    void Clear() override;
    const std::string& GetName() override { return m_strName; }
    std::string GetFullName() override;
    void SetName(const std::string& name) override;
    void SetFullName(const std::string& name, int kind) override;
    int GetType() override { return m_nType; }
    int GetChange() override { return m_nChange; }
    void ResetChange() override { m_nChange = 0; }
    void SetChange() override { m_nChange = 1; }
    const char* GetStrPtr(int index) override;
    std::string GetStr(int index) override;
    void SetStr(const std::string& value, int index) override;
    void InsertStr(const std::string& value, int index) override;
    int32_t GetLong(int index) override;
    void SetLong(int32_t value, int index) override;
    void InsertLong(int32_t value, int index) override;
    uint32_t GetULong(int index) override;
    void SetULong(uint32_t value, int index) override;
    void InsertULong(uint32_t value, int index) override;
    double GetDouble(int index) override;
    void SetDouble(double value, int index) override;
    void InsertDouble(double value, int index) override;
    void Reserved22() override {}
    void Copy(IZelFormVar* other) override;
    int GetSize() override;
    void SetSize(int size) override;
    void RemoveAt(int index) override;
    void RemoveAll() override;

protected:
    static bool IsKnownKind(int kind) { return kind >= 1 && kind <= 8; }
    // Throws std::invalid_argument for a negative index.
    static void CheckIndex(int index) {
        if (index < 0) ThrowBadIndex(index);
    }
    bool HasStorage() const { return m_bStorage; }
    // The typed classes empty their values here.
    virtual void ReleaseValues() {}
    // Appends every element of a variable of the same kind.
    virtual void AppendValues(IZelFormVar&) {}

    // The text buffer of GetStrPtr, made on first use: most variables never need one, and
    // without it the fields a real-time update touches share the object's first cache lines.
    char* TextBuffer();
    [[noreturn]] static void ThrowBadIndex(int index);

    int m_nType = 0;
    int m_nChange = 0;

private:
    bool m_bStorage = false;

protected:
    std::string m_strName;
    std::string m_strGroup;

private:
    std::unique_ptr<char[]> m_szBuffer;
};
