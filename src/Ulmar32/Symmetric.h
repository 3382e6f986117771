#pragma once
// Internal services of the digest, triple-DES and random exports.

namespace ulmar {

// Seeds the software generator once per process (the operating system's generator seeds
// OpenSSL's; the flag only records that the step ran).
void SeedRandom();

} // namespace ulmar
