#pragma once
// The user's certificate stores, in place of the platform's: "MY" (own certificates bound to
// their keys), "CA" (intermediate authorities) and "ROOT" (trusted roots), each a folder under
// $XDG_DATA_HOME/zelta/certstore (or ~/.local/share/...), private to the user. A certificate is
// a DER file named by its SHA-1 thumbprint; the store's index keeps the insertion order and,
// beside each entry, its properties: where its private key is and its friendly name. A memory
// store holds the same in memory only.
// Nothing here touches a system trust store.

#include "certstore/CertStoreApi.h"

#include <string>
#include <vector>

// Where a certificate's private key is: a key container of a provider ("soft" or "pkcs11").
struct CKeyProvInfo {
    std::string provider;
    std::string container;
    int keySpec = 0;
    bool Empty() const { return container.empty(); }
};

class ZEL_CERTSTORE_API CCertStore {
public:
    static constexpr const char* kMy = "MY";
    static constexpr const char* kCa = "CA";
    static constexpr const char* kRoot = "ROOT";

    enum class AddMode {
        // A new entry every time, also for a certificate already there.
        Always,
        // An entry of the same certificate is replaced in place and keeps its key information
        // unless new information is given.
        ReplaceExisting,
        // A certificate of the same issuer and serial number that is not older (by its start of
        // validity) is kept and nothing is added; an older one is replaced in place.
        Newer,
    };

    struct Entry {
        std::string thumbprint;  // SHA-1 of the DER, upper-case hexadecimal
        std::string der;
        CKeyProvInfo keyProv;
        // The friendly name property as the platform keeps it: UTF-16LE with its terminating
        // zero; empty when not set.
        std::string friendlyName;
    };

    // Opens one of the three stores (names without regard to case), creating its folder; false
    // for any other name or when the folder cannot be made.
    bool Open(const std::string& name);
    // A store that lives in this object only.
    void OpenMemory();
    bool IsOpen() const { return m_memory || !m_folder.empty(); }

    // The entries in insertion order; an entry whose DER file is missing is left out.
    std::vector<Entry> Entries() const;
    // Adds a certificate (DER). Adding a certificate that is not yet trusted to "ROOT" asks the
    // user through the prompt service, naming its subject and thumbprint; without a person to
    // ask, or when the answer is no, nothing is added. False when the bytes are not a
    // certificate, the store is not open, the files cannot be written, or nothing was added
    // (Newer). The friendly name is kept as given (UTF-16LE bytes).
    bool Add(const std::string& der, AddMode mode, const CKeyProvInfo& keyProv = {},
             const std::string& friendlyName = {});
    // The first entry whose issuer (DER of the name) and serial number (its bytes, most
    // significant first, without a sign byte) are these; false when there is none.
    bool FindByIssuerSerial(const std::string& issuerDer, const std::string& serial, Entry& found) const;
    // Removes every entry of the certificate (thumbprint); false when none was there or the
    // store cannot be written.
    bool Remove(const std::string& thumbprint);

    // The folder of all stores and key containers, created private (0700) when missing.
    static std::string Root();
    // SHA-1 of the bytes as 40 upper-case hexadecimal digits.
    static std::string Thumbprint(const std::string& der);

private:
    std::vector<Entry> ReadIndex() const;
    bool WriteIndex(const std::vector<Entry>& entries) const;
    bool ConfirmRoot(const std::string& der, const std::string& thumbprint) const;

    std::string m_name;
    std::string m_folder;
    bool m_memory = false;
    std::vector<Entry> m_entries;  // the memory store
};
