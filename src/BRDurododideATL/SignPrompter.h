#pragma once
// The dialogs of the signing component, behind an interface: the Qt dialogs implement it in the
// component library, tests script it. Texts are engine text. Each call returns false when the
// user cancels.

#include <string>

class ISignPrompter {
public:
    struct PasswordForm {
        std::string title;  // empty: the dialog's own
        std::string label;
        int minLength = 4;
        int maxLength = 16;
    };
    // What the sign confirmation shows: the text and the certificate's serial, CN and validity.
    struct SignContent {
        std::string content;
        std::string serial;
        std::string commonName;
        std::string notBefore;
        std::string notAfter;
    };

    virtual ~ISignPrompter() = default;
    virtual bool AskPassword(const PasswordForm& form, std::string& password) = 0;
    // An existing file; folder is where the dialog starts.
    virtual bool ChooseFile(const std::string& title, const std::string& filter, const std::string& folder,
                            std::string& path) = 0;
    virtual bool ChooseFolder(const std::string& title, const std::string& start, std::string& folder) = 0;
    virtual bool ConfirmSign(const SignContent& content) = 0;
    // The change-password dialog: the old password, the new one and its confirmation.
    struct ChangeForm {
        std::string title;
        std::string oldLabel, newLabel, retryLabel;
        // False for a file that has no password yet: only the new one and its confirmation.
        bool askOld = true;
        int minLength = 4;
        int maxLength = 16;
    };
    virtual bool ChangePassword(const ChangeForm& form, std::string& oldPassword, std::string& newPassword,
                                std::string& confirmation) = 0;
};
