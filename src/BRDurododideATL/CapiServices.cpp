// The core's small services: version, error texts of the platform, network addresses, the
// system's name, the folder chooser, the registry values and the digests.

#include "BRDurododideATL/CapiCore.h"

#include "BRDurododideATL/DigestService.h"
#include "BRDurododideATL/ErrorText.h"

#include "ZelCommon/UtilLib.h"
#include "regkey/RegKey.h"

#include <openssl/err.h>

#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>

#include <cstdio>
#include <cstring>

namespace {

// The registry name "key path\value name", split at its last "\"; false without one.
bool SplitValueName(const std::string& name, std::string& key, std::string& value) {
    const size_t at = name.rfind('\\');
    if (name.empty() || at == std::string::npos)
        return false;
    key = name.substr(0, at);
    value = name.substr(at + 1);
    return true;
}

} // namespace

std::string CCapiCore::getVersion() {
    m_nErrorCode = 0;
    return BRCAPI_VERSION;
}

std::string CCapiCore::getCapiErrorMsg() const {
    if (m_nCapiError == 0)
        return CUtilLib::UTF8toANSI("成功(0)");
    // Platform errors are OpenSSL's (a library in the high bits) or the system's (errno).
    const auto code = static_cast<unsigned long>(m_nCapiError);
    std::string text;
    if (ERR_GET_LIB(code) != 0) {
        char buffer[256];
        ERR_error_string_n(code, buffer, sizeof buffer);
        text = buffer;
    } else {
        text = std::strerror(m_nCapiError);
    }
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, "(0x%08X)", static_cast<unsigned>(m_nCapiError));
    return CUtilLib::UTF8toANSI(text) + suffix;
}

std::string CCapiCore::getMacAddress() {
    m_nErrorCode = 0;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) {
        Fail(signerr::kGeneral, errno);
        return {};
    }
    std::string text;
    for (const ifaddrs* item = list; item; item = item->ifa_next) {
        if (!item->ifa_addr || item->ifa_addr->sa_family != AF_PACKET || (item->ifa_flags & IFF_LOOPBACK))
            continue;
        const auto* link = reinterpret_cast<const sockaddr_ll*>(item->ifa_addr);
        if (link->sll_halen < 6)
            continue;
        char line[18];
        const unsigned char* a = link->sll_addr;
        std::snprintf(line, sizeof line, "%02X-%02X-%02X-%02X-%02X-%02X", a[0], a[1], a[2], a[3], a[4], a[5]);
        text += text.empty() ? line : "\n" + std::string(line);
    }
    freeifaddrs(list);
    return text;
}

std::string CCapiCore::getWindowsSystemName() const { return CUtilLib::UTF8toANSI("非 Windows 作業系統"); }

std::string CCapiCore::selectPath(const std::string& title) {
    std::string folder;
    const std::string shown = title.empty() ? CUtilLib::UTF8toANSI("請選擇檔案儲存路徑 :") : title;
    if (!CanPrompt() || !m_prompter->ChooseFolder(shown, {}, folder))
        return {};
    return folder;
}

int CCapiCore::checkJvmVersion() { return Fail(signerr::kUnsupported); }

std::string CCapiCore::regReadHKCU(const std::string& name) {
    m_nErrorCode = 0;
    std::string keyPath, valueName;
    if (!SplitValueName(name, keyPath, valueName)) {
        Fail(signerr::kBadArgument);
        return {};
    }
    CRegKey key;
    if (!key.Open(keyPath)) {
        Fail(signerr::kAccessDenied);
        return {};
    }
    std::string text;
    uint32_t number = 0;
    if (key.QueryString(valueName, text))
        return text.size() > 255 ? std::string() : text;
    if (key.QueryDWord(valueName, number))
        return std::to_string(static_cast<int32_t>(number));
    return {};
}

int CCapiCore::regWriteHKCUInt(const std::string& name, int value) {
    m_nErrorCode = 0;
    std::string keyPath, valueName;
    if (!SplitValueName(name, keyPath, valueName))
        return Fail(signerr::kBadArgument);
    CRegKey key;
    if (!key.Open(keyPath, true) || !key.SetDWord(valueName, static_cast<uint32_t>(value)))
        return Fail(signerr::kAccessDenied);
    return 0;
}

int CCapiCore::regWriteHKCUStr(const std::string& name, const std::string& value) {
    m_nErrorCode = 0;
    std::string keyPath, valueName;
    if (!SplitValueName(name, keyPath, valueName))
        return Fail(signerr::kBadArgument);
    CRegKey key;
    if (!key.Open(keyPath, true) || !key.SetString(valueName, value))
        return Fail(signerr::kAccessDenied);
    return 0;
}

std::string CCapiCore::hash(std::u16string_view text, int flags) {
    ResetError();
    int error = 0;
    const std::string digest = CUtilLib::UTF16toANSI(::hash(text, flags, error));
    return error ? (Fail(error), std::string()) : digest;
}

std::string CCapiCore::hashFile(std::u16string_view fileName, int flags) {
    ResetError();
    int error = 0;
    auto choose = [this](std::string& path) {
        return CanPrompt() && m_prompter->ChooseFile(ChooseFileTitle(), kChooseFileFilter, m_strUserHome, path);
    };
    const std::string digest = CUtilLib::UTF16toANSI(::hashFile(fileName, flags, error, choose));
    return error ? (Fail(error), std::string()) : digest;
}
