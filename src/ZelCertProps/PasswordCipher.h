#pragma once
// The protection of the certificate passwords saved in the properties file: two-key triple DES
// (CBC, zero IV, PKCS#5) under the MD5 of the setting [Password] CipherKey of Config/Vantor.ini,
// in Base64. Every installation that reads another's saved passwords uses the same setting;
// the signing component and the certificate manager both go through these two functions.

#include <string>

// The setting's value, or its designed default when the file or the key is missing.
std::string PasswordCipherKey();

// Password: engine text (Big5 bytes). 0, or 5005 for an empty text, 5208 when the protection
// fails; the result is empty on failure.
int ProtectPassword(const std::string& password, std::string& protectedText);
// 0, or 5005 for an empty text, 5208 when the text is not Base64, does not decipher or its
// padding is not PKCS#5 (a text made under another key); the result is the text up to its
// first zero byte.
int UnprotectPassword(const std::string& protectedText, std::string& password);
