#pragma once
// The certificate searches of the selection: the list of filters a caller passes
// ("//S_CN=Q1,I_O=ACME//I_O=OTHER//"), the splitting of filters and names into parts, and the
// matching rules (C, O, OU equal; CN contained after the first character; SN equal without
// regard to case; other attributes skipped). Texts are engine text.

#include "BRDurododideATL/PfxStore.h"
#include "certstore/CertStore.h"

#include <string>
#include <vector>

class CCertInfo;

// The filters of a list that begins with "//", each one followed by "//" and longer than 3
// characters; anything else gives none.
std::vector<std::string> ParseCertList(const std::string& certDN);
// The parts of a filter with the prefix ("S_" subject, "I_" issuer), prefix removed.
std::vector<std::string> SplitFilter(const std::string& text, const std::string& prefix);
// The parts of a distinguished name ("C=TW, O=ACME, CN=Q1").
std::vector<std::string> SplitDn(const std::string& text);
bool MatchDnParts(const std::vector<std::string>& filter, const std::vector<std::string>& parts);

// Whether a certificate may sign (digitalSignature) and the filter (any, when empty) matches it.
bool CertFitsFilter(const CCertInfo& info, const std::string& filter);
// The first certificate with a key and digitalSignature that matches the filter (any, when
// empty); null when none.
const CPfxStore::Item* FindCertByFilter(const CPfxStore& store, const std::string& filter);
// The first such certificate that some filter of the list matches, each tested as
// "S_CN=" + idno + "," + filter (the filter alone for an empty idno); an empty list takes the
// first with a key and digitalSignature.
const CPfxStore::Item* FindCertByList(const CPfxStore& store, const std::vector<std::string>& list,
                                      const std::string& idno);

// The certificate an installation has just put into the personal store, found again by its
// filter (subject, ", SN=" and serial): every C, O, OU, CN and SN part of the filter must be
// contained, after its first character, in a part of the certificate's subject with the same
// attribute. A certificate that passes needs a key container (else 5206) of a provider whose
// keys can be written into a PFX file (else 5205); the last one in the store's order wins, and
// a rejection counts only when no certificate after it is accepted. 0 with found set, 5010
// when none passes, else the rejection's code.
int FindInstalledCert(const CCertStore& store, const std::string& filter, CCertStore::Entry& found);
