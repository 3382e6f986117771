#pragma once
// The message-box handler of the prompt service: programs call CPromptBox::Install() once at
// start-up, after the QApplication exists, and every CPrompt::Show becomes a modal QMessageBox.
// Install also gives Qt's own texts (the boxes' buttons, file dialogs) in Traditional Chinese.

#include "ZelPromptBox/ZelPromptBoxApi.h"

#include <cstdint>
#include <memory>
#include <string>

class QMessageBox;
class QWidget;

class ZEL_PROMPTBOX_API CPromptBox {
public:
    static void Install();
    // The box for a prompt, not yet shown: the texts, the button set and icon of the flags.
    static std::unique_ptr<QMessageBox> Make(const std::string& text, const std::string& caption, uint32_t flags,
                                             QWidget* parent = nullptr);
    // Shows the box modally (the event loop runs) and returns the button chosen as zel::ID...
    static int Run(QMessageBox& box);
};
