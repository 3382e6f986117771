#pragma once
// A dialog that answers as the dialog base does: every key unknown (0), no modeless run (-1),
// no window. Test doubles derive from it and override what their test watches.

#include "IZelDialog.h"

#include <string>

class CNullDialog : public IZelDialog {
public:
    int Create(QWidget*) override { return 0; }
    void Destroy() override {}
    int Init(void*) override { return 0; }
    int Exit(void*) override { return 0; }
    int DoModalDlg() override { return 0; }
    int DoModalessDlg(QWidget*) override { return -1; }
    int GetValueLong(const std::string&, long&) override { return 0; }
    void SetValueLong(const std::string&, long) override {}
    int GetValueString(const std::string&, std::string&) override { return 0; }
    int SetValueString(const std::string&, const std::string&) override { return 0; }
    int GetValueDouble(const std::string&, long&) override { return 0; }
    int SetValueDouble(const std::string&, long) override { return 0; }
    void* GetValuePtr(const std::string&) override { return nullptr; }
    void SetValuePtr(const std::string&, void*) override {}
    QWidget* GetHwnd() override { return nullptr; }
    QWidget* AsCDialog() override { return nullptr; }
};
