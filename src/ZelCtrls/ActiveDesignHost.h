#pragma once
// Messages to the designer's design views. A message is posted to a design view as a queued
// call on the UI thread, dropped when the view is gone by then. The active view serves controls
// that tell the designer of a change they make themselves (a tab control switching pages from
// its designer menu); outside the designer none is set and nothing is sent.

#include "ZelCtrls/ZelCtrlsApi.h"

#include <functional>

class IZelDesignHost;
class QWidget;

// Queues the call for the window when it is a design view (an IZelDesignHost widget).
ZEL_CTRLS_API void PostToDesignHost(QWidget* window, std::function<void(IZelDesignHost&)> call);

// The design view of the active form, or null.
ZEL_CTRLS_API void SetActiveDesignHost(QWidget* host);
ZEL_CTRLS_API QWidget* GetActiveDesignHost();
// Posts UM_DESIGN_CHANGED to the active design view.
ZEL_CTRLS_API void PostActiveDesignChanged();
