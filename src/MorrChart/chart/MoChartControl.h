#pragma once
// The form-control side of the chart. The control base and the property table both name their
// element reader ReadDataHook with different answer types, so one class cannot override both:
// this layer takes the control base's and hands each child of the CONTROL element on.

#include "ZelCtrls/ZelControl.h"

class CXMLNode;

class CMoChartControl : public CZelControl {
protected:
    // Non-zero when the chart took the element; 0 leaves it to the control base.
    virtual int ReadControlElement(const CXMLNode& element) = 0;

private:
    bool ReadDataHook(const CXMLNode& node) final { return ReadControlElement(node) != 0; }
};
