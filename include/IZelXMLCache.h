#pragma once
// The parsed-file cache of ZelCommon: keeps opened XML files by name so that a file read
// repeatedly is parsed once. Made by CreateZelXMLCache and given back through DestroyZelXMLCache.

#include "IZelBase.h"

#include <string>

class CXMLParser;

class IZelXMLCache : public IZelBase {
public:
    // The parser of a file opened with CXMLParser::Open (messages on), or null when it does not
    // open. *isNew tells whether the caller owns the parser and deletes it (caching is off on a
    // design machine); a cached parser stays valid until it is evicted by a later call or the
    // cache is destroyed.
    virtual CXMLParser* GetXMLParser(const std::string& fileName, bool* isNew) = 0;
    // The largest number of cached files; the oldest ones leave at the next insertion.
    virtual void SetMaxCache(int count) = 0;
    // Kept for the interface's slot order; does nothing.
    virtual void NoOp(void*) = 0;
};

extern "C" {
IZelXMLCache* CreateZelXMLCache();
void DestroyZelXMLCache(IZelXMLCache* cache);
}
