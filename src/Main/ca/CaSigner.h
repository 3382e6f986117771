#pragma once
// The signing test of the certificate confirmation: the signing component loaded by name from
// Bin, the test text signed with the user's certificate, and the confirmation text the broker's
// server checks (request "100040"). The signed text carries the tag of the main-server session
// (versign/SessionTag.h), so the broker takes a confirmation in the session it was made for
// alone: one seen on its way is good in no other.

#include "SignComponent.h"
#include "ZelCommon/system/ModuleLoader.h"

#include <string>
#include <string_view>

class CDiagLog;

class CCaSigner {
public:
    static constexpr const char* kComponent = "BRDurododideATL_7";

    // Loads the component and its five functions (again only when Bin changed); on failure the
    // text for the log.
    bool Load(std::string& error);
    bool IsLoaded() const { return m_select != nullptr; }
    std::string GetVersion() const;

    // Selects the certificate of "<folder>/Brelmont.pfx" and signs the test text, "|" and the
    // tag of the session the confirmation goes in. True with the confirmation text; false with an
    // "ERROR: " text (engine text) for the user.
    bool TrySign(const std::string& userId, const std::string& password, const std::string& folder,
                 const std::string& sessionTag, std::string& out, CDiagLog* log) const;

    // The certificate file in a folder given with or without its trailing separator.
    static std::string PfxPath(const std::string& folder);
    // "0000", the escaped signature with its length, "0000", "0010" and the id padded to 10.
    // False when the signature is too long for its four-digit length.
    static bool MakeConfirmText(const std::string& escaped, const std::string& userId, std::string& text);

private:
    CModuleLoader m_loader;
    std::string m_strPath;
    SignGetVersionFn m_version = nullptr;
    SignGetErrorCodeFn m_errorCode = nullptr;
    SignGetErrorMessageFn m_errorMessage = nullptr;
    SignSelectUser3Fn m_select = nullptr;
    SignPkcs7Fn m_sign = nullptr;
};
