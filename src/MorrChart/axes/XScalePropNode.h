#pragma once
// The display settings of an X axis's labels (element SCALEPROP inside XAXIS). Its properties
// come with the label drawers; copying goes through the property table so every setter runs.

#include "MorrChart/MorrChartApi.h"
#include "MorrChart/core/PropertyObject.h"

class MORR_CHART_API CXScalePropNode : public CPropertyObject {
public:
    CXScalePropNode() { m_strName = "SCALEPROP"; }

    // Each property of the other, in its order, set here by its text.
    void CopyProperty(CXScalePropNode& other) {
        for (const auto& entry : other.GetProperties())
            if (entry->m_nType != PROP_CHILD) SetPropA(entry->m_strName, other.GetPropA(entry->m_strName));
    }
};
