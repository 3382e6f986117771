// A small signing component for tests, with the functions and codes of the real one: opens a
// PKCS#12 file and makes a PKCS#7 signature with the certificate whose subject names the user
// (CN) and passes the filter ("//S_C=TW//": subject field C equals TW).

#include "SignComponent.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pkcs12.h>
#include <openssl/pkcs7.h>
#include <openssl/x509.h>

#include <cstdio>
#include <memory>
#include <string>

// Opens a user's PKCS#12 file and signs text with the key inside, returning Base64 PKCS#7.
// selectUser3 has to succeed first, and on the same thread, because the key, certificate, last
// error and last signature are kept per thread. Failures go through Fail, which stores the code
// and message that getErrorCode and getErrorMessage hand out. Returned strings point into this
// state, so a caller copies them before a later call changes them.
#define SIGN_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

constexpr int kNoCertificate = 5001;
constexpr int kNotSelected = 5002;

thread_local std::string g_message;
thread_local std::string g_signature;
thread_local int g_code = 0;
thread_local std::shared_ptr<EVP_PKEY> g_key;
thread_local std::shared_ptr<X509> g_cert;

// Returns the code it stores, so a caller can record the failure and leave in one statement.
int Fail(int code, const char* message) {
    g_code = code;
    g_message = message;
    return code;
}

// Takes the first entry of that kind and gives "" when the subject has none. The length is passed
// along because ASN.1 strings need not end in NUL.
std::string SubjectField(X509* cert, int nid) {
    X509_NAME* name = X509_get_subject_name(cert);
    const int at = X509_NAME_get_index_by_NID(name, nid, -1);
    if (at < 0) return {};
    const ASN1_STRING* data = X509_NAME_ENTRY_get_data(X509_NAME_get_entry(name, at));
    return std::string(reinterpret_cast<const char*>(ASN1_STRING_get0_data(data)),
                       static_cast<size_t>(ASN1_STRING_length(data)));
}

// "//S_C=TW//": every "S_<field>=<value>" item must hold for the subject.
bool PassesFilter(X509* cert, const std::string& filter) {
    size_t at = 0;
    // For "//S_C=TW//" at is 2, eq is 5 and end is 8, which gives field "C" and value "TW". A
    // filter without such an item passes any certificate.
    while ((at = filter.find("S_", at)) != std::string::npos) {
        const size_t eq = filter.find('=', at);
        const size_t end = filter.find("//", at);
        // Without this check an item lacking "=" would borrow the one of a later item.
        if (eq == std::string::npos || (end != std::string::npos && eq > end)) return false;
        const std::string field = filter.substr(at + 2, eq - at - 2);
        const std::string value =
            filter.substr(eq + 1, (end == std::string::npos ? filter.size() : end) - eq - 1);
        const int nid = OBJ_txt2nid(field.c_str());
        if (nid == NID_undef || SubjectField(cert, nid) != value) return false;
        // Going on from the "=" leaves this "S_" behind, so the search moves forward and ends.
        at = eq;
    }
    return true;
}

} // namespace

SIGN_EXPORT const char* getVersion() {
    return "test 1.0";
}

SIGN_EXPORT int getErrorCode() {
    return g_code;
}

SIGN_EXPORT const char* getErrorMessage() {
    return g_message.c_str();
}

SIGN_EXPORT int selectUser3(const char* userId, const char* filter, const char* pfxPath,
                            const char* password) {
    // The earlier selection is dropped first, so a failed call leaves nothing to sign with.
    g_key.reset();
    g_cert.reset();
    FILE* file = std::fopen(pfxPath, "rb");
    if (!file) return Fail(signcomponent::kFileNotFound, "certificate file not found");
    PKCS12* p12 = d2i_PKCS12_fp(file, nullptr);
    std::fclose(file);
    if (!p12) return Fail(signcomponent::kFileNotFound, "not a certificate file");
    EVP_PKEY* key = nullptr;
    X509* cert = nullptr;
    const bool opened =
        PKCS12_verify_mac(p12, password, -1) && PKCS12_parse(p12, password, &key, &cert, nullptr);
    PKCS12_free(p12);
    if (!opened) return Fail(signcomponent::kWrongPassword, "wrong password");
    g_key.reset(key, EVP_PKEY_free);
    g_cert.reset(cert, X509_free);
    // The null tests come first because SubjectField reads the certificate. The globals already
    // own both objects, so a refusal just resets them.
    if (!cert || !key || SubjectField(cert, NID_commonName) != userId || !PassesFilter(cert, filter)) {
        g_key.reset();
        g_cert.reset();
        return Fail(kNoCertificate, "no certificate of the user");
    }
    g_code = 0;
    g_message.clear();
    return 0;
}

SIGN_EXPORT const char* signPkcs7(const char* text, int flags) {
    (void)flags;
    g_signature.clear();
    if (!g_key || !g_cert) {
        Fail(kNotSelected, "no certificate selected");
        return g_signature.c_str();
    }
    BIO* data = BIO_new_mem_buf(text, -1);
    // Without the detached flag the text is stored inside the signature, where a verifier can read
    // it back; the binary flag keeps its line ends unchanged.
    PKCS7* p7 = PKCS7_sign(g_cert.get(), g_key.get(), nullptr, data, PKCS7_BINARY);
    BIO_free(data);
    if (!p7) {
        Fail(kNotSelected, "signing failed");
        return g_signature.c_str();
    }
    // A null pointer makes i2d_PKCS7 allocate the buffer, which is why it is released with
    // OPENSSL_free.
    unsigned char* der = nullptr;
    const int length = i2d_PKCS7(p7, &der);
    PKCS7_free(p7);
    if (length > 0) {
        // Four characters for each started group of 3 bytes, plus the NUL that EVP_EncodeBlock
        // adds: 100 bytes need 4 * 34 + 1 = 137, and the resize below leaves 136.
        std::string base64(static_cast<size_t>(4 * ((length + 2) / 3) + 1), '\0');
        const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(base64.data()), der, length);
        base64.resize(static_cast<size_t>(written));
        g_signature = base64;
    }
    OPENSSL_free(der);
    return g_signature.c_str();
}
