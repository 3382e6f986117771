#pragma once
// The designer dialogs library, loaded as the designer's frame loads it, with its two exports.

#include "FormEditFixture.h"

#include "IZelDialog.h"

class SetDialogFactory : public DesignTree {
protected:
    void SetUp() override {
        DesignTree::SetUp();
        ASSERT_TRUE(m_library.Load("ZelMiscSetDlg.dll")) << m_library.GetError();
        create = m_library.Function<PFN_CreateZelSetDialog>("CreateZelSetDialog");
        destroy = m_library.Function<PFN_DestroyZelSetDialog>("DestroyZelSetDialog");
        ASSERT_TRUE(create && destroy);
    }
    CModuleLoader m_library;
    PFN_CreateZelSetDialog create = nullptr;
    PFN_DestroyZelSetDialog destroy = nullptr;
};
