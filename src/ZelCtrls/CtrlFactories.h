#pragma once
// The control types of the standard control library, with the names of their factory pairs
// (Create<Export> / Destroy<Export>) and their numbers. The form main frame's control registry
// names these functions; a control joins the library with ZEL_CTRLS_FACTORY in its own source,
// which refuses an export name the table does not hold. Types marked special belong to the
// special controls built on this library.

#include "ZelCtrls/ControlFactory.h"

#include <array>
#include <string_view>

struct CCtrlFactoryEntry {
    std::string_view type;       // the TYPE of a CONTROL element
    std::string_view exportName; // Create<exportName> / Destroy<exportName>
    int number;                  // the Create function's number; Destroy has the next one
    bool special;
};

inline constexpr std::array<CCtrlFactoryEntry, 33> kZelCtrlsFactories{{
    {"ZelButton", "ZelButton", 1000, false},
    {"ZelText", "ZelText", 1100, false},
    {"ZelCheckBox", "ZelCheckBox", 1200, false},
    {"ZelLine", "ZelLine", 1300, false},
    {"ZelFrame", "ZelFrame", 1400, false},
    {"ZelTimer", "ZelTimer", 1500, false},
    {"ZelEdit", "ZelEdit", 1600, false},
    {"ZelListCtrl", "ZelListCtrl", 1700, false},
    {"ZelCombo", "ZelCombo", 1800, false},
    {"ZelRadio", "ZelRadio", 1900, false},
    {"ZelSpinButton", "ZelSpinButton", 2000, false},
    {"ZelHtmlView", "ZelHtmlView", 2100, true},
    {"ZelTreeCtrl", "ZelTreeCtrl", 2200, false},
    {"ZelDateTime", "ZelDateTime", 2300, false},
    {"ZelTabCtrl", "ZelTabCtrl", 2400, false},
    {"ZelPDFCtrl", "ZelPDFCtrl", 2600, true},
    {"ZelFormCtrl", "ZelFormCtrl", 2602, true},
    {"ZelPieChart", "ZelPieChart", 2700, true},
    {"ZelActiveXCtrl", "ZelActiveXCtrl", 2800, false},
    {"ZelResizeBar", "ZelResizeBar", 2900, false},
    {"ZelDialog", "ZelDialogCtrl", 3000, true},
    {"ZelGrpBoxCtrl", "ZelGrpBoxCtrl", 3100, false},
    {"ZelBarChart", "ZelBarChart", 3200, true},
    {"ZelPopupMenu", "ZelPopupMenu", 3300, false},
    {"ZelOptChart", "ZelOptChart", 3400, true},
    {"ZelRichEdit", "ZelRichEdit", 3500, false},
    {"ZelProgressCtrl", "ZelProgressCtrl", 3600, false},
    {"ZelDBCtrl", "ZelDBCtrl", 3602, true},
    {"ZelCalendar", "ZelCalendar", 3700, false},
    {"ZelDynTabFormCtrl", "ZelDynTabFormCtrl", 3800, true},
    {"ZelXYChart", "ZelXYChart", 3900, true},
    {"ZelBarScrollChart", "ZelBarScrollChart", 4000, true},
    {"ZelTimer1", "ZelTimer1", 4100, false},
}};

// The entry of a control type, or null.
constexpr const CCtrlFactoryEntry* FindCtrlFactory(std::string_view type) {
    for (const CCtrlFactoryEntry& entry : kZelCtrlsFactories)
        if (entry.type == type) return &entry;
    return nullptr;
}

constexpr bool IsCtrlsExport(std::string_view exportName) {
    for (const CCtrlFactoryEntry& entry : kZelCtrlsFactories)
        if (entry.exportName == exportName) return true;
    return false;
}

#define ZEL_CTRLS_FACTORY(ExportName, Class)                                                                 \
    static_assert(IsCtrlsExport(#ExportName), #ExportName " is not a control type of ZelCtrls");             \
    ZEL_CONTROL_FACTORY(ExportName, Class)
