#include "Main/ca/CaSigner.h"

#include "CaSettings/SignatureEscape.h"
#include "Main/diag/PacketLog.h"
#include "ZelCommon/text/LiteralText.h"
#include "ZelCommon/UtilLib.h"

#include <cstdio>

namespace {
constexpr const char* kFilter = "//S_C=TW//";
constexpr const char* kTestText = "Hello World!";
constexpr const char* kPfxName = "Brelmont.pfx";

std::string Text(const char* text) {
    return text ? text : "";
}
} // namespace

bool CCaSigner::Load(std::string& error) {
    const std::string path = CModuleLoader::LibraryPath(kComponent);
    if (IsLoaded() && path == m_strPath) return true;
    m_select = nullptr;
    m_strPath = path;
    if (m_loader.Load(kComponent)) {
        m_version = m_loader.Function<SignGetVersionFn>("getVersion");
        m_errorCode = m_loader.Function<SignGetErrorCodeFn>("getErrorCode");
        m_errorMessage = m_loader.Function<SignGetErrorMessageFn>("getErrorMessage");
        m_sign = m_loader.Function<SignPkcs7Fn>("signPkcs7");
        auto select = m_loader.Function<SignSelectUser3Fn>("selectUser3");
        if (m_version && m_errorCode && m_errorMessage && m_sign && select) {
            m_select = select;
            return true;
        }
    }
    error = "Error: Cannot load dll, err=" + m_loader.GetError();
    m_loader.Free();
    return false;
}

std::string CCaSigner::GetVersion() const {
    return IsLoaded() ? Text(m_version()) : std::string();
}

std::string CCaSigner::PfxPath(const std::string& folder) {
    std::string path = folder;
    if (path.empty() || (path.back() != '/' && path.back() != '\\')) path += '/';
    return path + kPfxName;
}

bool CCaSigner::MakeConfirmText(const std::string& escaped, const std::string& userId, std::string& text) {
    if (escaped.size() > 9999) return false;
    char length[8];
    std::snprintf(length, sizeof length, "%04zu", escaped.size());
    std::string id = userId.substr(0, 10);
    id.resize(10, ' ');
    text = "0000" + std::string(length) + escaped + "0000" + "0010" + id;
    return true;
}

bool CCaSigner::TrySign(const std::string& userId, const std::string& password, const std::string& folder,
                        const std::string& sessionTag, std::string& out, CDiagLog* log) const {
    if (!IsLoaded()) {
        out = "ERROR: " + Big5("簽章元件未載入");
        return false;
    }
    const std::string id = CUtilLib::ANSItoUTF8(userId);
    if (log) log->Write("selectUser %s\r\n", folder.c_str());
    if (m_select(id.c_str(), kFilter, PfxPath(folder).c_str(), password.c_str()) != 0) {
        const int code = m_errorCode();
        const std::string message = Text(m_errorMessage());
        if (log) log->Write("selectUser state=%s\r\n", message.c_str());
        if (code == signcomponent::kFileNotFound)
            out = Big5("ERROR: 找不到憑證檔案，請重新選擇憑證檔案路徑。 (5400)");
        else if (code == signcomponent::kWrongPassword)
            out = Big5("ERROR: 憑證密碼錯誤，請重新輸入。 (5208)");
        else
            out = "ERROR: " + CUtilLib::UTF8toANSI(message);
        return false;
    }
    const std::string signature = Text(m_sign((std::string(kTestText) + "|" + sessionTag).c_str(), 0));
    if (signature.empty()) {
        const std::string message = Text(m_errorMessage());
        if (log) log->Write("sign7 state=%s\r\n", message.c_str());
        out = "ERROR: " + CUtilLib::UTF8toANSI(message);
        return false;
    }
    // The signature is Base64 text; it reaches the server in the local code page, escaped.
    if (!MakeConfirmText(EscapeSignature(CUtilLib::UTF8toANSI(signature)), userId, out)) {
        if (log) log->Write("sign7 state=signature too long\r\n");
        out = Big5("ERROR: 憑證簽章過長");
        return false;
    }
    return true;
}
