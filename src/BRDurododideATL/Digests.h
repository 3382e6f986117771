#pragma once
// The SHA family beside MD5, for the component's digest services and signatures.

#include "ZelCertProps/Digest.h"

class CSHA1 : public CEvpDigest {
public:
    static constexpr int kLength = 20;
    CSHA1();
};

class CSHA256 : public CEvpDigest {
public:
    static constexpr int kLength = 32;
    CSHA256();
};

class CSHA512 : public CEvpDigest {
public:
    static constexpr int kLength = 64;
    CSHA512();
};
