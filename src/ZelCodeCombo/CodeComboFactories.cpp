// The library's control types, made by the control registry through these factory pairs.

#include "ZelCodeComboCtrl.h"
#include "ZelFuOptComboCtrl.h"
#include "ZelCtrls/ControlFactory.h"

ZEL_CONTROL_FACTORY(ZelCodeComboCtrl, CZelCodeComboCtrl)
ZEL_CONTROL_FACTORY(ZelFuOptComboCtrl, CZelFuOptComboCtrl)
