#pragma once
// A suite for the certificate workflows against the demo gateway: the steps they show under a
// title, the gateway's request log, the stores, and the PFX files they leave, with the dialogs
// answered from a script.

#include "CertGatewaySuite.h"

#include "gateway/HalgateApi.h"
#include "ScriptedDialogs.h"
#include "ShellRun.h"

#include "PromptRecorder.h"
#include "ZelCommon/files/FileBytes.h"
#include "certstore/CertStore.h"

#include <gtest/gtest.h>

#include <openssl/pem.h>
#include <openssl/x509.h>

#include <memory>
#include <regex>
#include <string>
#include <sys/stat.h>
#include <vector>

class CertWorkflowSuite : public CertGatewaySuite {
protected:
    using Step = ProgressRecorder::Entry;

    explicit CertWorkflowSuite(std::string title) : m_title(std::move(title)) {}

    Step Numbered(int position, int count, const std::string& text) const {
        return {m_title, "步驟 " + std::to_string(position) + " / " + std::to_string(count) + ", " + text, position,
                count, text};
    }
    Step Ending(int count, const std::string& text) const { return {m_title, "", -1, count, text}; }

    // The demo user logged in with no active certificate and the steps of the login forgotten.
    std::string FreshUser(const std::string& fnStatus) {
        s_gateway->SetScenario("[Scenario]\nOtp=off\nFnStatus=" + fnStatus + "\n");
        const std::string cn = LogIn();
        Vantor::CHalgateApi::Instance().RevokeCert(cn);
        m_progress.steps.clear();
        return cn;
    }
    std::string Home() const { return m_dir.str(); }
    std::string PfxPath() const { return Home() + "/Certs/Brelmont.pfx"; }
    static std::string Log() {
        std::string log;
        CFileBytes::Read(s_gateway->GatewayFolder() + "/requests.log", log);
        return log;
    }
    // The log's lines of an endpoint written after `before`.
    static std::vector<std::string> LogLines(const std::string& before, const std::string& endpoint) {
        std::vector<std::string> lines;
        const std::string log = Log();
        size_t start = before.size();
        while (start < log.size()) {
            const size_t end = log.find('\n', start);
            const std::string line = log.substr(start, end == std::string::npos ? std::string::npos : end - start);
            if (line.find(" " + endpoint + " ") != std::string::npos || line.find("/" + endpoint + " ") != std::string::npos)
                lines.push_back(line);
            start = end == std::string::npos ? log.size() : end + 1;
        }
        return lines;
    }
    // The log line shows the field empty or not at all (the log gives field lengths).
    static bool Empty(const std::string& line, const std::string& field) {
        return !std::regex_search(line, std::regex(" " + field + "\\([1-9]"));
    }
    static std::vector<CCertStore::Entry> Store(const char* name) {
        CCertStore store;
        return store.Open(name) ? store.Entries() : std::vector<CCertStore::Entry>();
    }
    static Vantor::SavePfxForm Typed(const std::string& path, const std::string& password) {
        Vantor::SavePfxForm form;
        form.path = path;
        form.password = password;
        return form;
    }
    static unsigned Mode(const std::string& path) {
        struct stat info {};
        return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 0777 : 0;
    }
    // The user certificate in the file, read by the openssl command with the password.
    static std::unique_ptr<X509, decltype(&X509_free)> PfxUserCert(const std::string& path, const std::string& password) {
        ScopedEnv pass("PFX_PASS", password);
        const ShellResult shown = ShellRun("openssl pkcs12 -in '" + path + "' -passin env:PFX_PASS -nokeys -clcerts 2>&1");
        EXPECT_EQ(shown.status, 0) << shown.output;
        BIO* bio = BIO_new_mem_buf(shown.output.data(), static_cast<int>(shown.output.size()));
        std::unique_ptr<X509, decltype(&X509_free)> cert(PEM_read_bio_X509(bio, nullptr, nullptr, nullptr), X509_free);
        BIO_free(bio);
        return cert;
    }

    ScriptedDialogs m_dialogs;
    PromptRecorder m_prompts{zel::IDYES};

private:
    std::string m_title;
};
