#pragma once
// The signing component ("BRDurododideATL_7" in Bin), loaded by name: five plain C functions,
// texts in UTF-8. Returned texts belong to the component and stay valid until its next call on
// the same thread.

// The component's version text.
using SignGetVersionFn = const char* (*)();
// The code of the last failure: 5400 certificate file not found, 5208 wrong password.
using SignGetErrorCodeFn = int (*)();
// The text of the last failure.
using SignGetErrorMessageFn = const char* (*)();
// Selects the user's certificate in a PKCS#12 file: the user id, a subject filter
// ("//S_C=TW//"), the file's path and its password. 0 on success; the selection stays in effect
// for the next signPkcs7.
using SignSelectUser3Fn = int (*)(const char* userId, const char* filter, const char* pfxPath,
                                  const char* password);
// The PKCS#7 signed data of the text with the selected certificate, as Base64 text; empty on
// failure.
using SignPkcs7Fn = const char* (*)(const char* text, int flags);

namespace signcomponent {
constexpr int kFileNotFound = 5400;
constexpr int kWrongPassword = 5208;
} // namespace signcomponent
