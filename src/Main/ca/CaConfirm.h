#pragma once
// The certificate confirmation inside the main window's creation: a user who may place orders
// proves that a usable signing certificate is at hand before any screen exists. Silent when the
// stored settings pass; otherwise the confirmation dialog. Its steps go to the diagnostic log
// "ca2confirm"; no password ever does.

#include "ZelMsg.h"

#include <string>
#include <string_view>

class CCaSigner;
class CDiagLog;
class QWidget;

class CCaConfirm {
public:
    // The answer of the communications process to "100041": "##########" (no account that can
    // place orders) and "._. ok ._." pass at once; any other text is the user id to confirm.
    // True when the window may be created. A confirmation asked for inside another fails.
    static bool ConfirmCertificate(const std::string& answer, zel::HWND mainWnd, zel::HWND comm, QWidget* owner);
    // The answer to "100041" comes back as the text (at most 15 characters), a zero byte and the
    // tag of the main-server session, which the signed text carries.
    static std::string AnswerText(std::string_view data);
    static std::string AnswerTag(std::string_view data);

    // Tries the stored settings of the user: true when they sign and the server accepts the
    // signature; folder is the one tried (the suggested folder when nothing is stored).
    static bool CheckStoredCertificate(const CCaSigner& signer, const std::string& userId, zel::HWND mainWnd,
                                       zel::HWND comm, std::string& folder, CDiagLog& log);

    // The folder suggested to a user without stored settings.
    static std::string SuggestedFolder(const std::string& userId);
};
