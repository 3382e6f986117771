// The library's control types, made by the control registry through these factory pairs.

#include "ZelCodeComboCtrl.h"
#include "ZelCtrls/ControlFactory.h"
#include "ZelFuOptComboCtrl.h"

ZEL_CONTROL_FACTORY(ZelCodeComboCtrl, CZelCodeComboCtrl)
ZEL_CONTROL_FACTORY(ZelFuOptComboCtrl, CZelFuOptComboCtrl)
