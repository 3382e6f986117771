#include "Main/ca/CaConfirm.h"

#include "CaSettings/CaSettings.h"
#include "Main/ca/CaConfirmDlg.h"
#include "Main/ca/CaSigner.h"
#include "Main/ca/CaWait.h"
#include "Main/diag/PacketLog.h"
#include "ZelCommon/UtilLib.h"

#include <openssl/crypto.h>

namespace {

// The signing component stays loaded for the life of the process.
CCaSigner& Signer() {
    static CCaSigner signer;
    return signer;
}

bool g_bConfirming = false;

} // namespace

std::string CCaConfirm::AnswerText(std::string_view data) {
    return std::string(data.substr(0, std::min<size_t>(data.find('\0'), 15)));
}

std::string CCaConfirm::AnswerTag(std::string_view data) {
    const size_t end = data.find('\0');
    return end == std::string_view::npos ? std::string() : std::string(data.substr(end + 1));
}

std::string CCaConfirm::SuggestedFolder(const std::string& userId) {
    return CCaConfirmDlg::SuggestedBase() + CUtilLib::ANSItoUTF8(userId) + "/S";
}

bool CCaConfirm::CheckStoredCertificate(const CCaSigner& signer, const std::string& userId, zel::HWND mainWnd,
                                        zel::HWND comm, std::string& folder, CDiagLog& log) {
    CaSettingsEntry entry;
    int readError = 0;
    if (!CCaSettings::Read(userId, entry, &readError)) {
        if (readError) log.Write("Error: File/Read failed, err=%d\r\n", readError);
        // No password is guessed: the dialog asks for it, in the suggested folder.
        log.Write("Error: ReadCAConfig failed.\r\n");
        folder = SuggestedFolder(userId);
        return false;
    }
    folder = entry.folder;
    std::string text;
    const bool signed_ =
        signer.TrySign(userId, entry.password, entry.folder, CCaWait::SessionTag(mainWnd, comm), text, &log);
    OPENSSL_cleanse(entry.password.data(), entry.password.size());
    if (!signed_) {
        log.Write("Error: TrySign failed\r\n");
        return false;
    }
    const int end = CCaWait::ServerConfirm(mainWnd, comm, text);
    if (end == CCaWait::kSuccess) return true;
    if (end == 0) log.Write("Error: not pass!!\r\n");
    log.Write("Error: Confirm failed\r\n");
    return false;
}

bool CCaConfirm::ConfirmCertificate(const std::string& answer, zel::HWND mainWnd, zel::HWND comm, QWidget* owner) {
    if (g_bConfirming) return false;
    g_bConfirming = true;
    const struct Release {
        ~Release() { g_bConfirming = false; }
    } release;

    CDiagLog log("ca2confirm");
    if (answer == "##########") {
        log.Write("Own no order-able account.\r\n");
        return true;
    }
    if (answer == "._. ok ._.") return true;
    const std::string& userId = answer;
    CCaSigner& signer = Signer();
    std::string error;
    if (!signer.Load(error)) {
        log.Write("BRDurododideATL load failed, err=%s\r\n", error.c_str());
        return false;
    }
    log.Write("BRDurododideATL loaded OK, ver=%s\r\n", signer.GetVersion().c_str());
    std::string folder;
    if (CheckStoredCertificate(signer, userId, mainWnd, comm, folder, log)) {
        log.Write("CA Confirmed Already.\r\n");
        return true;
    }
    CCaConfirmDlg dialog(owner, mainWnd, userId, folder, signer, &log);
    if (dialog.exec() == 1) return true;
    log.Write("User Cancel.\r\n");
    return false;
}
