#pragma once
// The interface of the module that the loader tests load by name.
struct ITestObject {
    virtual ~ITestObject() = default;
    virtual int Value() = 0;
};
