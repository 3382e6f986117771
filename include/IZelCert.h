#pragma once
// The certificate interface "ZelCert", for callers outside the system: it selects a certificate
// of the user (in the personal certificate store, or on the PKCS#11 token of the setting
// [Pkcs11] Module of Config/Vantor.ini) by a filter text, signs a text with it as CMS
// SignedData (SHA-256, the signer's certificate, the content attached) and keeps the signature
// as lower-case hexadecimal text. Loaded by name from Bin ("ZelCert" -> Bin/libZelCert.so);
// made by CreateZelCert and given back through DestroyZelCert. Texts are engine text (Big5).
// Operations in their designed order; BOOL results are int, non-zero for TRUE.

#include <string>
#include <vector>

class IZelCert {
public:
    // The window that owns the error box of GetLastError: a native window id of this process
    // (QWidget::winId), 0 for none.
    virtual void SetMode(int owner) = 0;
    virtual int GetMode() = 0;
    // Opens the personal certificate store and the configured PKCS#11 module; TRUE when the
    // store can be used (a missing token is no failure: its certificates are simply not there).
    virtual int InitContext() = 0;
    // The certificate filter ("S_CN=A123456789,I_O=ACME"): the first 300 bytes are copied to the
    // start of the buffer, whose rest keeps what it held; Sign reads the buffer up to its first
    // zero byte.
    virtual void SetSignData(const unsigned char* data, int length) = 0;
    // The buffer and the length last given (at most 300).
    virtual const unsigned char* GetSignData(int* length) = 0;
    virtual void SetSignature(const unsigned char* data, int length) = 0;
    // After a successful Sign: the hexadecimal text of the signature (two characters a byte),
    // not zero-terminated by contract; null with length 0 when there is none.
    virtual const unsigned char* GetSignature(int* length) = 0;
    // The texts to sign: Sign signs the first one (the empty text when there is none).
    virtual void SetCertFilters(const std::vector<std::string>& filters) = 0;
    virtual void GetCertFilters(std::vector<std::string>& filters) = 0;
    // The code of the last failure (0 when none) and text "[code:message]"; with showBox, an
    // error box owned by the SetMode window shows the text.
    virtual int GetLastError(std::string& text, int showBox) = 0;
    // Selects the first matching certificate with a usable key, asks a token's PIN (one wrong
    // PIN blocks the token for the process: 3206, then 3204), and signs. FALSE on failure;
    // failures after the selection show the error box, a missing certificate (5010) does not.
    virtual int Sign() = 0;
    // Destroys the object and frees it; flags is the design's delete flag (DestroyZelCert
    // passes 1) and changes nothing.
    virtual void Release(int flags) = 0;

protected:
    ~IZelCert() = default;
};

extern "C" {
IZelCert* CreateZelCert();
void DestroyZelCert(IZelCert* cert);
}
