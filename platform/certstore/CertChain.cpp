#include "certstore/CertChain.h"

#include "certstore/CertStore.h"

#include <openssl/x509.h>

#include <algorithm>
#include <memory>

namespace certchain {
namespace {

using Cert = std::unique_ptr<X509, decltype(&X509_free)>;

Cert Decode(const std::string& der) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(der.data());
    return Cert(d2i_X509(nullptr, &bytes, static_cast<long>(der.size())), X509_free);
}

bool Issued(X509* issuer, X509* subject) {
    return X509_NAME_cmp(X509_get_subject_name(issuer), X509_get_issuer_name(subject)) == 0 &&
           X509_verify(subject, X509_get0_pubkey(issuer)) == 1;
}

} // namespace

std::vector<std::string> BuildChain(const std::string& certDer) {
    std::vector<std::string> chain;
    Cert current = Decode(certDer);
    if (!current)
        return chain;
    chain.push_back(certDer);
    std::vector<std::string> candidates;
    for (const char* name : {CCertStore::kMy, CCertStore::kCa, CCertStore::kRoot}) {
        CCertStore store;
        if (store.Open(name))
            for (const CCertStore::Entry& entry : store.Entries())
                candidates.push_back(entry.der);
    }
    // A loop of cross-signed certificates ends when a link would repeat.
    while (!Issued(current.get(), current.get())) {
        auto next = std::find_if(candidates.begin(), candidates.end(), [&](const std::string& der) {
            Cert candidate = Decode(der);
            return candidate && Issued(candidate.get(), current.get()) &&
                   std::find(chain.begin(), chain.end(), der) == chain.end();
        });
        if (next == candidates.end())
            break;
        chain.push_back(*next);
        current = Decode(*next);
    }
    return chain;
}

} // namespace certchain
