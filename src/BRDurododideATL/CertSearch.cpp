#include "BRDurododideATL/CertSearch.h"

#include "BRDurododideATL/CertInfo.h"
#include "BRDurododideATL/ErrorText.h"
#include "certstore/KeyStore.h"

#include <algorithm>
#include <cctype>

namespace {

constexpr uint8_t kDigitalSignature = 0x80;

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

std::string Trim(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

bool EqualNoCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
           });
}

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// Whether some part holding the prefix satisfies the test.
template <typename Test>
bool AnyPart(const std::vector<std::string>& parts, const char* prefix, Test test) {
    return std::any_of(parts.begin(), parts.end(),
                       [&](const std::string& part) { return part.find(prefix) != std::string::npos && test(part); });
}

bool Qualifies(const CPfxStore::Item& item, CCertInfo& info) {
    return item.key && info.Attach(item.cert.get()) && (info.GetKeyUsage() & kDigitalSignature);
}

bool Matches(const CCertInfo& info, const std::string& filter, bool withSerial) {
    std::vector<std::string> subject = SplitDn(info.GetSubject());
    if (withSerial)
        subject.push_back("SN=" + info.GetSerial());
    return MatchDnParts(SplitFilter(filter, "S_"), subject) &&
           MatchDnParts(SplitFilter(filter, "I_"), SplitDn(info.GetIssuer()));
}

} // namespace

std::vector<std::string> ParseCertList(const std::string& certDN) {
    std::vector<std::string> list;
    if (certDN.rfind("//", 0) != 0)
        return list;
    size_t start = 2;
    for (size_t end = certDN.find("//", start); end != std::string::npos; end = certDN.find("//", start)) {
        if (end - start > 3)
            list.push_back(certDN.substr(start, end - start));
        start = end + 2;
    }
    return list;
}

namespace {

// The parts of a name or filter. A segment with "=" at or after equalsFrom begins a part; any
// other continues the current one, so values may hold commas.
std::vector<std::string> SplitParts(const std::string& text, size_t equalsFrom) {
    std::string prepared = text;
    ReplaceAll(prepared, "\\n", ",");
    prepared.erase(std::remove(prepared.begin(), prepared.end(), '\r'), prepared.end());
    std::replace(prepared.begin(), prepared.end(), '\n', ',');
    ReplaceAll(prepared, " =", "=");
    ReplaceAll(prepared, "= ", "=");
    std::vector<std::string> parts;
    std::string current;
    auto finish = [&] {
        if (std::string trimmed = Trim(current); !trimmed.empty())
            parts.push_back(trimmed);
        current.clear();
    };
    size_t start = 0;
    while (start <= prepared.size()) {
        size_t end = prepared.find(',', start);
        if (end == std::string::npos)
            end = prepared.size();
        const std::string segment = prepared.substr(start, end - start);
        start = end + 1;
        if (segment.empty())
            continue;
        // A value may hold commas: a segment that names no attribute continues the part.
        const size_t equals = segment.find('=');
        if (equals != std::string::npos && equals >= equalsFrom) {
            finish();
            current = segment;
        } else {
            current += current.empty() ? segment : "," + segment;
        }
    }
    finish();
    return parts;
}

} // namespace

std::vector<std::string> SplitDn(const std::string& text) { return SplitParts(text, 1); }

std::vector<std::string> SplitFilter(const std::string& text, const std::string& prefix) {
    std::vector<std::string> parts;
    for (const std::string& part : SplitDn(text))
        if (part.rfind(prefix, 0) == 0)
            parts.push_back(part.substr(2));
    return parts;
}

bool MatchDnParts(const std::vector<std::string>& filter, const std::vector<std::string>& parts) {
    if (filter.empty())
        return true;
    if (parts.empty())
        return false;
    // Parts of other attributes neither satisfy nor fail: only a satisfied part makes a match.
    bool matched = false;
    for (const std::string& want : filter) {
        bool satisfied;
        if (StartsWith(want, "C=") || StartsWith(want, "O=") || StartsWith(want, "OU=")) {
            const std::string prefix = want.substr(0, want.find('=') + 1);
            satisfied = AnyPart(parts, prefix.c_str(), [&](const std::string& part) { return part == want; });
        } else if (StartsWith(want, "CN=")) {
            const std::string value = want.substr(3);
            satisfied = AnyPart(parts, "CN=", [&](const std::string& part) {
                return part.size() > 1 && part.find(value, 1) != std::string::npos;
            });
        } else if (StartsWith(want, "SN=")) {
            satisfied = AnyPart(parts, "SN=", [&](const std::string& part) { return EqualNoCase(part, want); });
        } else {
            continue;
        }
        if (!satisfied)
            return false;
        matched = true;
    }
    return matched;
}

bool CertFitsFilter(const CCertInfo& info, const std::string& filter) {
    return (info.GetKeyUsage() & kDigitalSignature) &&
           (filter.empty() || Matches(info, filter, filter.find("SN=") != std::string::npos));
}

const CPfxStore::Item* FindCertByFilter(const CPfxStore& store, const std::string& filter) {
    for (const CPfxStore::Item& item : store.Items()) {
        CCertInfo info;
        if (item.key && info.Attach(item.cert.get()) && CertFitsFilter(info, filter))
            return &item;
    }
    return nullptr;
}

const CPfxStore::Item* FindCertByList(const CPfxStore& store, const std::vector<std::string>& list,
                                      const std::string& idno) {
    for (const CPfxStore::Item& item : store.Items()) {
        CCertInfo info;
        if (!Qualifies(item, info))
            continue;
        if (list.empty())
            return &item;
        for (const std::string& filter : list)
            if (Matches(info, idno.empty() ? filter : "S_CN=" + idno + "," + filter, true))
                return &item;
    }
    return nullptr;
}

namespace {

// The installation's test: each filter part's value occurs after the first character of some
// certificate part with the same attribute; other attributes are skipped as in MatchDnParts.
bool ContainsParts(const std::vector<std::string>& filter, const std::vector<std::string>& parts) {
    bool matched = filter.empty();
    for (const std::string& want : filter) {
        std::string prefix;
        for (const char* attribute : {"C=", "O=", "OU=", "CN=", "SN="})
            if (StartsWith(want, attribute))
                prefix = attribute;
        if (prefix.empty())
            continue;
        std::string value = want.substr(prefix.size());
        if (prefix == "SN=")
            std::transform(value.begin(), value.end(), value.begin(),
                           [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        if (!AnyPart(parts, prefix.c_str(), [&](const std::string& part) {
                return part.size() > 1 && part.find(value, 1) != std::string::npos;
            }))
            return false;
        matched = true;
    }
    return matched;
}

} // namespace

int FindInstalledCert(const CCertStore& store, const std::string& filter, CCertStore::Entry& found) {
    const std::vector<std::string> wanted = SplitParts(filter, 0);
    const bool withSerial = filter.find("SN=") != std::string::npos;
    bool any = false;
    int rejected = 0;
    for (CCertStore::Entry& entry : store.Entries()) {
        CCertInfo info(entry.der.data(), static_cast<int32_t>(entry.der.size()));
        if (!info.IsLoaded())
            continue;
        std::vector<std::string> parts = SplitParts(info.GetSubject(), 0);
        if (withSerial)
            parts.push_back("SN=" + info.GetSerial());
        if (!ContainsParts(wanted, parts))
            continue;
        // A token's keys never leave it, so only a soft container can go into a PFX file.
        if (entry.keyProv.Empty()) {
            rejected = signerr::kPersonalStoreDenied;
        } else if (entry.keyProv.provider != CKeyStore::kSoft) {
            rejected = signerr::kExportFailed;
        } else {
            rejected = 0;
            any = true;
            found = std::move(entry);
        }
    }
    if (rejected)
        return rejected;
    return any ? 0 : signerr::kCertNotFound;
}
