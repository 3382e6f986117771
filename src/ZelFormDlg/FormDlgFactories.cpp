// The library's factories, looked up by the names that ZelControl.cfg gives.
#include "ZelExport.h"
#include "ZelFormDlgBarImpl.h"
#include "ZelFormDlgImpl.h"

extern "C" ZEL_EXPORT IZelFormDlg* CreateZelFormDlg() {
    return new CZelFormDlgImpl;
}

extern "C" ZEL_EXPORT void DestroyZelFormDlg(IZelFormDlg* dialog) {
    delete dialog;
}

extern "C" ZEL_EXPORT IZelFormDlgBar* CreateZelFormDlgBar() {
    return new CZelFormDlgBarImpl;
}

extern "C" ZEL_EXPORT void DestroyZelFormDlgBar(IZelFormDlgBar* bar) {
    delete bar;
}
