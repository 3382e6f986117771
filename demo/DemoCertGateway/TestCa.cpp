#include "TestCa.h"
#include "CaOtherName.h"

#include "state/StateFiles.h"
#include "trs/CertSerial.h"
#include "ZelCommon/files/FileBytes.h"

#include <openssl/bn.h>
#include <openssl/rand.h>
#include <openssl/x509v3.h>

#include <ctime>
#include <utility>

namespace {

constexpr const char* kOrganisation = "Demo Broker";
constexpr const char* kCountry = "TW";
constexpr long kRootDays = 20 * 365;
constexpr long kIssuingDays = 10 * 365;

bool AddEntry(X509_NAME* name, const char* field, const std::string& value) {
    return X509_NAME_add_entry_by_txt(name, field, MBSTRING_UTF8,
                                      reinterpret_cast<const unsigned char*>(value.c_str()), -1, -1, 0) == 1;
}

bool AddExtension(X509* cert, X509* issuer, int nid, const char* value) {
    X509V3_CTX context;
    X509V3_set_ctx(&context, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    if (!extension) return false;
    const bool ok = X509_add_ext(cert, extension, -1) == 1;
    X509_EXTENSION_free(extension);
    return ok;
}

bool SetRandomSerial(X509* cert) {
    unsigned char bytes[16];
    if (RAND_bytes(bytes, sizeof bytes) != 1) return false;
    // Positive and a full 16 bytes: the top bit clear, the next one set.
    bytes[0] = (bytes[0] & 0x7F) | 0x40;
    BIGNUM* number = BN_bin2bn(bytes, sizeof bytes, nullptr);
    const bool ok = number && BN_to_ASN1_INTEGER(number, X509_get_serialNumber(cert));
    BN_free(number);
    return ok;
}

// A certificate signed with SHA-256; the issuer is the certificate itself when null. An other
// name, when given, becomes the subject alternative name.
CCertHandle MakeCert(X509_NAME* subject, EVP_PKEY* publicKey, X509* issuer, EVP_PKEY* signingKey,
                     std::time_t notBefore, std::time_t notAfter,
                     const std::vector<std::pair<int, const char*>>& extensions,
                     const std::string& otherNameDer = {}) {
    CCertHandle cert(X509_new());
    if (!cert || X509_set_version(cert.get(), 2) != 1 || !SetRandomSerial(cert.get()) ||
        X509_set_subject_name(cert.get(), subject) != 1 ||
        X509_set_issuer_name(cert.get(), issuer ? X509_get_subject_name(issuer) : subject) != 1 ||
        !ASN1_TIME_set(X509_getm_notBefore(cert.get()), notBefore) ||
        !ASN1_TIME_set(X509_getm_notAfter(cert.get()), notAfter) ||
        X509_set_pubkey(cert.get(), publicKey) != 1)
        return nullptr;
    for (const auto& [nid, value] : extensions)
        if (!AddExtension(cert.get(), issuer ? issuer : cert.get(), nid, value)) return nullptr;
    if (!otherNameDer.empty() && !AddOtherName(cert.get(), otherNameDer)) return nullptr;
    if (X509_sign(cert.get(), signingKey, EVP_sha256()) <= 0) return nullptr;
    return cert;
}

bool WriteKey(const std::string& path, EVP_PKEY* key) {
    std::string pem = OpenSslText::PrivateKeyPem(key);
    const bool ok = !pem.empty() && CStateFiles::WritePrivate(path, pem);
    OPENSSL_cleanse(pem.data(), pem.size());
    return ok;
}

bool Describe(X509* cert, std::time_t notBefore, std::time_t notAfter, CTestCa::Issued& issued) {
    if (!cert) return false;
    issued.der = OpenSslText::CertDer(cert);
    issued.serial = CertSerialText(X509_get0_serialNumber(cert));
    issued.notBefore = notBefore;
    issued.notAfter = notAfter;
    return !issued.der.empty();
}

// The two CA certificates for the keys over the given validities (from, to).
bool MakeCaCerts(EVP_PKEY* rootKey, EVP_PKEY* issuingKey, std::pair<std::time_t, std::time_t> rootValidity,
                 std::pair<std::time_t, std::time_t> issuingValidity, CCertHandle& rootCert, CCertHandle& issuingCert) {
    X509_NAME* rootName = X509_NAME_new();
    X509_NAME* issuingName = X509_NAME_new();
    if (AddEntry(rootName, "C", kCountry) && AddEntry(rootName, "O", kOrganisation) &&
        AddEntry(rootName, "CN", "Demo Root CA") && AddEntry(issuingName, "C", kCountry) &&
        AddEntry(issuingName, "O", kOrganisation) && AddEntry(issuingName, "CN", "Demo Issuing CA")) {
        rootCert = MakeCert(rootName, rootKey, nullptr, rootKey, rootValidity.first, rootValidity.second,
                            {{NID_basic_constraints, "critical,CA:TRUE"},
                             {NID_key_usage, "critical,keyCertSign,cRLSign"},
                             {NID_subject_key_identifier, "hash"}},
                            OtherNameDer(kOrganisation, "", "Demo Root CA", kRootCaKind, ""));
        if (rootCert)
            issuingCert = MakeCert(issuingName, issuingKey, rootCert.get(), rootKey, issuingValidity.first,
                                   issuingValidity.second,
                                   {{NID_basic_constraints, "critical,CA:TRUE,pathlen:0"},
                                    {NID_key_usage, "critical,keyCertSign,cRLSign"},
                                    {NID_subject_key_identifier, "hash"},
                                    {NID_authority_key_identifier, "keyid:always"}},
                                   OtherNameDer(kOrganisation, "", "Demo Issuing CA", kUserCaKind, ""));
    }
    X509_NAME_free(rootName);
    X509_NAME_free(issuingName);
    return rootCert && issuingCert;
}

bool HasOtherName(X509* cert) { return X509_get_ext_by_NID(cert, NID_subject_alt_name, -1) >= 0; }

std::time_t TimeOf(const ASN1_TIME* time) {
    std::tm parts{};
    return ASN1_TIME_to_tm(time, &parts) == 1 ? timegm(&parts) : 0;
}

std::pair<std::time_t, std::time_t> Validity(X509* cert) {
    return {TimeOf(X509_get0_notBefore(cert)), TimeOf(X509_get0_notAfter(cert))};
}

// A CA made before its certificates carried their CA kind: both certificates are signed again
// with the same keys, names and validity, so that everything the CA issued stays valid.
bool AddCaKinds(const std::string& folder, std::string& error) {
    std::string rootPem, issuingPem, rootKeyPem, issuingKeyPem;
    CFileBytes::Read(CTestCa::RootCertFile(folder), rootPem);
    CFileBytes::Read(CTestCa::IssuingCertFile(folder), issuingPem);
    CCertHandle oldRoot = OpenSslText::ReadCert(rootPem), oldIssuing = OpenSslText::ReadCert(issuingPem);
    if (!oldRoot || !oldIssuing) {
        error = "the test CA's certificates in " + folder + " cannot be read";
        return false;
    }
    if (HasOtherName(oldRoot.get()) && HasOtherName(oldIssuing.get())) return true;
    CFileBytes::Read(CTestCa::RootKeyFile(folder), rootKeyPem);
    CFileBytes::Read(CTestCa::IssuingKeyFile(folder), issuingKeyPem);
    CKeyHandle rootKey = OpenSslText::ReadPrivateKey(rootKeyPem), issuingKey = OpenSslText::ReadPrivateKey(issuingKeyPem);
    OPENSSL_cleanse(rootKeyPem.data(), rootKeyPem.size());
    OPENSSL_cleanse(issuingKeyPem.data(), issuingKeyPem.size());
    const auto rootValidity = Validity(oldRoot.get()), issuingValidity = Validity(oldIssuing.get());
    CCertHandle rootCert, issuingCert;
    if (!rootKey || !issuingKey || !rootValidity.first || !issuingValidity.first ||
        !MakeCaCerts(rootKey.get(), issuingKey.get(), rootValidity, issuingValidity, rootCert, issuingCert) ||
        !CFileBytes::WriteReplacing(CTestCa::RootCertFile(folder), OpenSslText::CertPem(rootCert.get())) ||
        !CFileBytes::WriteReplacing(CTestCa::IssuingCertFile(folder), OpenSslText::CertPem(issuingCert.get()))) {
        error = "cannot bring the test CA in " + folder + " up to date";
        return false;
    }
    return true;
}

std::string NameEntry(const X509_NAME* name, int nid) {
    char text[256] = {};
    return X509_NAME_get_text_by_NID(const_cast<X509_NAME*>(name), nid, text, sizeof text) > 0 ? text : "";
}

} // namespace

bool CTestCa::CreateIfMissing(const std::string& folder, std::string& error) {
    if (CStateFiles::Exists(RootKeyFile(folder)) && CStateFiles::Exists(RootCertFile(folder)) &&
        CStateFiles::Exists(IssuingKeyFile(folder)) && CStateFiles::Exists(IssuingCertFile(folder)))
        return AddCaKinds(folder, error);
    error = "cannot make the test CA";
    const std::time_t now = std::time(nullptr);
    CKeyHandle rootKey(EVP_RSA_gen(3072)), issuingKey(EVP_RSA_gen(2048));
    if (!rootKey || !issuingKey) return false;
    CCertHandle rootCert, issuingCert;
    if (!MakeCaCerts(rootKey.get(), issuingKey.get(), {now - 60, now + kRootDays * 86400},
                     {now - 60, now + kIssuingDays * 86400}, rootCert, issuingCert))
        return false;
    if (!WriteKey(RootKeyFile(folder), rootKey.get()) ||
        !WriteKey(IssuingKeyFile(folder), issuingKey.get()) ||
        !CFileBytes::WriteReplacing(RootCertFile(folder), OpenSslText::CertPem(rootCert.get())) ||
        !CFileBytes::WriteReplacing(IssuingCertFile(folder), OpenSslText::CertPem(issuingCert.get())))
        return false;
    error.clear();
    return true;
}

bool CTestCa::Load(const std::string& folder, std::string& error) {
    std::string root, issuing, key;
    CFileBytes::Read(RootCertFile(folder), root);
    CFileBytes::Read(IssuingCertFile(folder), issuing);
    CFileBytes::Read(IssuingKeyFile(folder), key);
    m_rootCert = OpenSslText::ReadCert(root);
    m_issuingCert = OpenSslText::ReadCert(issuing);
    m_issuingKey = OpenSslText::ReadPrivateKey(key);
    OPENSSL_cleanse(key.data(), key.size());
    if (m_rootCert && m_issuingCert && m_issuingKey) return true;
    error = "no test CA in " + folder + " (run --init first)";
    return false;
}

bool CTestCa::Issue(EVP_PKEY* publicKey, const std::string& cn, const std::string& ou, int days,
                    Issued& issued) const {
    Holder holder;
    holder.publicKey = publicKey;
    holder.cn = cn;
    holder.ou = ou;
    holder.days = days;
    holder.keyUsage = "digitalSignature,nonRepudiation,keyEncipherment";
    return IssueHolder(holder, issued);
}

bool CTestCa::IssueHolder(const Holder& holder, Issued& issued) const {
    X509_NAME* subject = X509_NAME_new();
    const std::time_t now = std::time(nullptr);
    const std::time_t notBefore = now + holder.startsIn, notAfter = now + std::time_t(holder.days) * 86400;
    const std::string keyUsage = std::string("critical,") + holder.keyUsage;
    // A throwaway CA of the same name stands in for the issuing CA when asked to.
    CKeyHandle foreignKey(holder.foreignIssuer ? EVP_RSA_gen(2048) : nullptr);
    CCertHandle foreignCa;
    if (foreignKey)
        foreignCa = MakeCert(X509_get_subject_name(m_issuingCert.get()), foreignKey.get(), nullptr, foreignKey.get(),
                             now - 60, now + 86400,
                             {{NID_basic_constraints, "critical,CA:TRUE"}, {NID_subject_key_identifier, "hash"}});
    X509* issuer = foreignCa ? foreignCa.get() : m_issuingCert.get();
    EVP_PKEY* signingKey = foreignCa ? foreignKey.get() : m_issuingKey.get();
    CCertHandle cert;
    if ((!holder.foreignIssuer || foreignCa) && AddEntry(subject, "C", kCountry) &&
        AddEntry(subject, "O", kOrganisation) && AddEntry(subject, "OU", holder.ou) && AddEntry(subject, "CN", holder.cn))
        cert = MakeCert(subject, holder.publicKey, issuer, signingKey, notBefore, notAfter,
                        {{NID_basic_constraints, "critical,CA:FALSE"},
                         {NID_key_usage, keyUsage.c_str()},
                         {NID_subject_key_identifier, "hash"},
                         {NID_authority_key_identifier, "keyid:always"}},
                        holder.otherNameDer);
    X509_NAME_free(subject);
    return Describe(cert.get(), notBefore, notAfter, issued);
}

bool CTestCa::IssueServer(EVP_PKEY* publicKey, const std::string& ip, int days, Issued& issued) const {
    X509_NAME* subject = X509_NAME_new();
    const std::time_t now = std::time(nullptr);
    const std::time_t notBefore = now - 60, notAfter = now + std::time_t(days) * 86400;
    const std::string alternativeName = "IP:" + ip;
    CCertHandle cert;
    if (AddEntry(subject, "C", kCountry) && AddEntry(subject, "O", kOrganisation) && AddEntry(subject, "CN", ip))
        cert = MakeCert(subject, publicKey, m_issuingCert.get(), m_issuingKey.get(), notBefore, notAfter,
                        {{NID_basic_constraints, "critical,CA:FALSE"},
                         {NID_key_usage, "critical,digitalSignature,keyEncipherment"},
                         {NID_ext_key_usage, "serverAuth"},
                         {NID_subject_alt_name, alternativeName.c_str()},
                         {NID_subject_key_identifier, "hash"},
                         {NID_authority_key_identifier, "keyid:always"}});
    X509_NAME_free(subject);
    return Describe(cert.get(), notBefore, notAfter, issued);
}

std::string CTestCa::Chain(const std::string& certDer) const {
    CCertHandle cert = OpenSslText::ReadCertDer(certDer);
    CPkcs7Handle p7(PKCS7_new());
    // The certificates field is a SEQUENCE OF here: the order given is the order sent.
    if (!cert || !p7 || PKCS7_set_type(p7.get(), NID_pkcs7_signed) != 1 ||
        PKCS7_content_new(p7.get(), NID_pkcs7_data) != 1 ||
        PKCS7_add_certificate(p7.get(), m_rootCert.get()) != 1 ||
        PKCS7_add_certificate(p7.get(), m_issuingCert.get()) != 1 ||
        PKCS7_add_certificate(p7.get(), cert.get()) != 1)
        return {};
    return OpenSslText::Der<PKCS7>(p7.get(), i2d_PKCS7);
}

std::string CTestCa::RevocationList(const std::vector<Revoked>& revoked) const {
    std::unique_ptr<X509_CRL, COpenSslFree<X509_CRL, X509_CRL_free>> crl(X509_CRL_new());
    const std::time_t now = std::time(nullptr);
    ASN1_TIME* last = ASN1_TIME_set(nullptr, now);
    ASN1_TIME* next = ASN1_TIME_set(nullptr, now + 7 * 86400);
    bool ok = crl && last && next && X509_CRL_set_version(crl.get(), 1) == 1 &&
              X509_CRL_set_issuer_name(crl.get(), X509_get_subject_name(m_issuingCert.get())) == 1 &&
              X509_CRL_set1_lastUpdate(crl.get(), last) == 1 &&
              X509_CRL_set1_nextUpdate(crl.get(), next) == 1;
    ASN1_TIME_free(last);
    ASN1_TIME_free(next);
    for (const Revoked& entry : revoked) {
        if (!ok) break;
        BIGNUM* number = nullptr;
        X509_REVOKED* item = X509_REVOKED_new();
        ASN1_TIME* at = ASN1_TIME_set(nullptr, entry.at);
        ASN1_INTEGER* serial =
            BN_hex2bn(&number, entry.serial.c_str()) ? BN_to_ASN1_INTEGER(number, nullptr) : nullptr;
        ok = item && at && serial && X509_REVOKED_set_serialNumber(item, serial) == 1 &&
             X509_REVOKED_set_revocationDate(item, at) == 1 && X509_CRL_add0_revoked(crl.get(), item) == 1;
        if (ok) item = nullptr; // owned by the list now
        X509_REVOKED_free(item);
        ASN1_TIME_free(at);
        ASN1_INTEGER_free(serial);
        BN_free(number);
    }
    if (!ok || X509_CRL_sort(crl.get()) != 1 ||
        X509_CRL_sign(crl.get(), m_issuingKey.get(), EVP_sha256()) <= 0)
        return {};
    return OpenSslText::Der<X509_CRL>(crl.get(), i2d_X509_CRL);
}

std::string CTestCa::Sign(const std::string& bytes) const {
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    size_t length = 0;
    std::string signature;
    if (context && EVP_DigestSignInit(context, nullptr, EVP_sha256(), nullptr, m_issuingKey.get()) == 1 &&
        EVP_DigestSign(context, nullptr, &length, reinterpret_cast<const unsigned char*>(bytes.data()),
                       bytes.size()) == 1) {
        signature.resize(length);
        if (EVP_DigestSign(context, reinterpret_cast<unsigned char*>(signature.data()), &length,
                           reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()) == 1)
            signature.resize(length);
        else
            signature.clear();
    }
    EVP_MD_CTX_free(context);
    return signature;
}

std::string CTestCa::IssuerText() const {
    const X509_NAME* name = X509_get_subject_name(m_issuingCert.get());
    std::string text = "CN=" + NameEntry(name, NID_commonName);
    const std::pair<int, const char*> parts[] = {{NID_organizationalUnitName, ", OU="},
                                                 {NID_organizationName, ", O="},
                                                 {NID_localityName, ", L="},
                                                 {NID_stateOrProvinceName, ", S="},
                                                 {NID_countryName, ", C="}};
    for (const auto& [nid, label] : parts) {
        const std::string value = NameEntry(name, nid);
        if (!value.empty()) text += label + value;
    }
    return text;
}

std::string CTestCa::LocalTimeText(std::time_t time) {
    std::tm local{};
    char text[16] = {};
    localtime_r(&time, &local);
    std::strftime(text, sizeof text, "%Y%m%d%H%M%S", &local);
    return text;
}
