#pragma once
// The main program's names of the UI-shell classes it embeds in its windows. Each adds nothing
// to its base.

#include "ZelVFormItem.h"
#include "VScreenMgr.h"
#include "ZelActTabBar.h"
#include "ChevBar.h"
#include "ZelFormBar.h"
#include "ZelUIToolBar.h"
#include "LayoutMgr.h"
#include "UserCodeMgr.h"
#include "ZelFormImgSave.h"
#include "CTIDlg.h"
#include "ChildCaption.h"
#include "LayoutForm.h"
#include "MainCaption.h"
#include "MenuXP.h"
#include "ZelMainView.h"
#include "StatusBarXP.h"

class ZEL_UI_API ZelUIActTabBar : public CZelActTabBar {};

class ZEL_UI_API ZelUIFormDlgBar : public CZelFormBar {};

class ZEL_UI_API ZelUIVScreenMgr : public CVScreenMgr {};

class ZEL_UI_API ZelUIVFormItem : public CZelVFormItem {
public:
    using CZelVFormItem::CZelVFormItem;
};

class ZEL_UI_API ZelUIToolBar : public CZelUIToolBar {};

class ZEL_UI_API ZelUIReBar : public CChevBar {};

class ZEL_UI_API ZelUILayoutMgr : public CLayoutMgr {};

class ZEL_UI_API ZelUIUserCodeMgr : public CUserCodeMgr {};

class ZEL_UI_API ZelUIFormImgSave : public CZelFormImgSave {};

class ZEL_UI_API ZelUICTIWindow : public CCTIDlg {
public:
    using CCTIDlg::CCTIDlg;
};

class ZEL_UI_API ZelUIChildCaption : public CChildCaption {};

class ZEL_UI_API ZelUIMainCaption : public CMainCaption {};

class ZEL_UI_API ZelUIStautsBar : public CStatusBarXP {
public:
    using CStatusBarXP::CStatusBarXP;
};

class ZEL_UI_API ZelUILayoutForm : public CLayoutForm {};

class ZEL_UI_API ZelUIMainView : public CZelMainView {};

class ZEL_UI_API ZelUIMenu : public CMenuXP {};

class ZEL_UI_API ZelUIUserLayoutItem : public CUserLayoutItem {};
