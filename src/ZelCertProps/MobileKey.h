#pragma once
// The key of the package that carries a certificate with its key to the broker's mobile app,
// shared by the signing component and the certificate manager so both make what the mobile
// reader opens.

#include <array>
#include <cstdint>
#include <string_view>

// The tag heads the package and ends its key: four upper-case letters ([Mobile] PackageTag).
bool IsMobilePackageTag(std::string_view tag);

// Three-key triple DES, 24 bytes: the SHA-1 of the password's bytes (20), then the four bytes of
// the tag. The caller wipes it after use.
std::array<uint8_t, 24> MobilePackageKey(std::string_view password, std::string_view tag);
