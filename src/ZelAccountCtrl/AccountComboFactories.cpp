// The library's control type, made by the control registry through this factory pair.

#include "ZelAccountComboCtrl.h"
#include "ZelCtrls/ControlFactory.h"

ZEL_CONTROL_FACTORY(ZelAccountCombo, CZelAccountComboCtrl)
