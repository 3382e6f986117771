#pragma once
// The certificates of one PKCS#12 file in the file's order, each with its private key when a
// key of the file matches it. Keys live in memory only and are freed (wiped) on release.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct x509_st;
struct evp_pkey_st;

class CPfxStore {
public:
    struct X509Free {
        void operator()(x509_st* cert) const;
    };
    struct PKeyFree {
        void operator()(evp_pkey_st* key) const;
    };
    struct Item {
        std::unique_ptr<x509_st, X509Free> cert;
        // Shared: two certificates of one key pair point at the same key.
        std::shared_ptr<evp_pkey_st> key;
    };

    CPfxStore() = default;
    CPfxStore(const CPfxStore&) = delete;
    CPfxStore& operator=(const CPfxStore&) = delete;

    // 0; 5005 for an empty path, 5401 for a file that cannot be read, then as ImportPfxBlob.
    int ImportPfxFile(const std::string& path, const std::string& password);
    // 0; 5207 for bytes that are no PKCS#12 file, 5208 for a password that does not verify (an
    // empty password is also tried as none) or contents that do not open with it.
    int ImportPfxBlob(std::string_view bytes, const std::string& password);
    void Release() { m_items.clear(); }
    // Adds a certificate (and its key) to the store, as for an export.
    void Add(Item item) { m_items.push_back(std::move(item)); }

    bool IsOpen() const { return !m_items.empty(); }
    const std::vector<Item>& Items() const { return m_items; }
    // The OpenSSL error of the last failing step.
    int LastError() const { return m_lastError; }

    // A new PKCS#12 file of every certificate in order, with the keys, under the password
    // (AES-256, PBKDF2, SHA-256 MAC); "" when it cannot be made.
    std::string Export(const std::string& password) const;

    // Whether the bytes are a PKCS#12 file at all.
    static bool IsPfx(std::string_view bytes);

private:
    std::vector<Item> m_items;
    int m_lastError = 0;
};
