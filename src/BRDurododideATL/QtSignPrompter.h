#pragma once
// The prompter of the component library: its own dialogs and the platform's file and folder
// choosers, owned by the application's active window.

#include "BRDurododideATL/BRCapiApi.h"
#include "BRDurododideATL/SignPrompter.h"

#include <QString>

class ZEL_BRCAPI_API CQtSignPrompter : public ISignPrompter {
public:
    bool AskPassword(const PasswordForm& form, std::string& password) override;
    bool ChooseFile(const std::string& title, const std::string& filter, const std::string& folder,
                    std::string& path) override;
    bool ChooseFolder(const std::string& title, const std::string& start, std::string& folder) override;
    bool ConfirmSign(const SignContent& content) override;
    bool ChangePassword(const ChangeForm& form, std::string& oldPassword, std::string& newPassword,
                        std::string& confirmation) override;

    // "PFX files|*.pfx; *.p12|All Files (*.*)|*.*||" as a Qt name filter list.
    static QString QtFilter(const std::string& filter);
};
