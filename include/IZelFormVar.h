#pragma once
// A form variable: a named, typed array of values of one screen, addressed by its group, a dot
// and its name. Controls hold the form's variables without owning them. Operations in their
// designed slot order; the virtual destructor comes from IZelBase.
//
// Kinds: 1 long, 2 unsigned long, 3 double, 4 fixed text, 5 text with a 4-byte length, 6 date,
// 7 time, 8 text with a 4-digit length. Getters take an element index; setters and inserts take
// the value first and the index second. A negative index throws std::invalid_argument.

#include "IZelBase.h"

#include <cstdint>
#include <string>

class IZelFormVar : public IZelBase {
public:
    virtual void Clear() = 0;
    virtual const std::string& GetName() = 0;
    virtual std::string GetFullName() = 0;
    virtual void SetName(const std::string& name) = 0;
    virtual void SetFullName(const std::string& name, int kind) = 0;
    virtual int GetType() = 0;
    virtual int GetChange() = 0;
    virtual void ResetChange() = 0;
    virtual void SetChange() = 0;
    // Valid until the variable's next change or the next GetStrPtr on it.
    virtual const char* GetStrPtr(int index) = 0;
    virtual std::string GetStr(int index) = 0;
    virtual void SetStr(const std::string& value, int index) = 0;
    virtual void InsertStr(const std::string& value, int index) = 0;
    virtual int32_t GetLong(int index) = 0;
    virtual void SetLong(int32_t value, int index) = 0;
    virtual void InsertLong(int32_t value, int index) = 0;
    virtual uint32_t GetULong(int index) = 0;
    virtual void SetULong(uint32_t value, int index) = 0;
    virtual void InsertULong(uint32_t value, int index) = 0;
    virtual double GetDouble(int index) = 0;
    virtual void SetDouble(double value, int index) = 0;
    virtual void InsertDouble(double value, int index) = 0;
    virtual void Reserved22() = 0;
    virtual void Copy(IZelFormVar* other) = 0;
    virtual int GetSize() = 0;
    virtual void SetSize(int size) = 0;
    virtual void RemoveAt(int index) = 0;
    virtual void RemoveAll() = 0;
};
