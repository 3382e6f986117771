#pragma once
// An owned reference to a Python object: released when the holder goes, so that no early return
// leaks or drops a reference twice. Only for code that holds the interpreter lock.

#include <Python.h>

#include <utility>

class CPyRef {
public:
    CPyRef() = default;
    // Takes over a new reference (null stays null).
    explicit CPyRef(PyObject* object) : m_object(object) {}
    static CPyRef Borrowed(PyObject* object) {
        Py_XINCREF(object);
        return CPyRef(object);
    }
    ~CPyRef() { Py_XDECREF(m_object); }
    CPyRef(CPyRef&& other) noexcept : m_object(other.Release()) {}
    CPyRef& operator=(CPyRef&& other) noexcept {
        if (this != &other) Reset(other.Release());
        return *this;
    }
    CPyRef(const CPyRef&) = delete;
    CPyRef& operator=(const CPyRef&) = delete;

    PyObject* Get() const { return m_object; }
    explicit operator bool() const { return m_object != nullptr; }
    // Gives the reference to the caller.
    PyObject* Release() { return std::exchange(m_object, nullptr); }
    void Reset(PyObject* object = nullptr) {
        PyObject* old = std::exchange(m_object, object);
        Py_XDECREF(old);
    }

private:
    PyObject* m_object = nullptr;
};
