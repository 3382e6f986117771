#pragma once
// A prompter of the signing component that answers from a script instead of showing dialogs,
// and records what it was asked.

#include "BRDurododideATL/SignPrompter.h"

#include <deque>
#include <string>
#include <vector>

// Answers the dialogs from a script; an empty script cancels.
class ScriptedPrompter : public ISignPrompter {
public:
    bool AskPassword(const PasswordForm& form, std::string& password) override {
        forms.push_back(form);
        return Next(password);
    }
    bool ChooseFile(const std::string&, const std::string&, const std::string&, std::string& path) override {
        return Next(path);
    }
    bool ChooseFolder(const std::string&, const std::string&, std::string& folder) override { return Next(folder); }
    bool ChangePassword(const ChangeForm& form, std::string& oldPassword, std::string& newPassword,
                        std::string& confirmation) override {
        changeForms.push_back(form);
        return (!form.askOld || Next(oldPassword)) && Next(newPassword) && Next(confirmation);
    }
    bool ConfirmSign(const SignContent& content) override {
        shown.push_back(content);
        std::string answer;
        return Next(answer) && answer == "yes";
    }

    std::deque<std::string> answers;
    std::vector<PasswordForm> forms;
    std::vector<ChangeForm> changeForms;
    std::vector<SignContent> shown;

private:
    bool Next(std::string& out) {
        if (answers.empty())
            return false;
        out = answers.front();
        answers.pop_front();
        return true;
    }
};
