#pragma once
// The error codes of the signing component and their messages. Callers compare the numbers
// (5208 is a wrong PFX password), so they are part of the component's interface; the messages
// are what users read in error boxes.

#include <string>

namespace signerr {
constexpr int kOk = 0;
constexpr int kFileUnreadable = 1002;
constexpr int kPinLocked = 3204;
constexpr int kWrongPin = 3206;
constexpr int kGeneral = 5001;
constexpr int kUnsupported = 5004;
constexpr int kAccessDenied = 5906;
constexpr int kAllocation = 5002;
constexpr int kBadArgument = 5005;
constexpr int kBadBase64 = 5008;
constexpr int kBadSubject = 5014;
constexpr int kBadCertificate = 5040;
constexpr int kBadFormat = 5045;
constexpr int kBadProvider = 5046;
constexpr int kNoKey = 5060;
constexpr int kSignFailed = 5061;
constexpr int kNotSelected = 5067;
constexpr int kCertNotFound = 5010;
constexpr int kPfxFileMissing = 5400;
constexpr int kPfxUnreadable = 5401;
constexpr int kPfxWriteFailed = 5402;
constexpr int kBadPkcs12 = 5207;
constexpr int kSelStoreFailed = 1102;
constexpr int kPfxMissing = 1101;
constexpr int kPfxNotWritten = 1103;
constexpr int kNoEntry = 8706;
constexpr int kExportFailed = 5205;
constexpr int kPasswordsDiffer = 5209;
constexpr int kCannotMakeFolder = 1001;
constexpr int kEncryptFailed = 5063;
constexpr int kCancelled = 5070;
constexpr int kNoProviderResource = 5203;
constexpr int kNoPrivateKey = 5204;
constexpr int kPersonalStoreDenied = 5206;
constexpr int kPersonalStoreFailed = 5201;
constexpr int kWrongPassword = 5208;
constexpr int kBadKeyLength = 5301;
constexpr int kKeyGenerationFailed = 5302;
constexpr int kFileNotFound = 5902;
} // namespace signerr

// The code's message, code page 950, ending with the code in parentheses; a code outside the
// table gives "錯誤碼未定義(code) " with its trailing blank.
std::string FormatErrorMessage(int code);
