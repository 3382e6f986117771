#pragma once
// The version manager module "VersionKeeper": brings the installation up to date from the file
// server while the user logs in, and reports the outcome to the communications window with
// UM_VERSION_DONE. Made by CreateVersionKeeper on a thread with an event loop; given back
// through DestroyVersionKeeper after UM_VERSION_DONE.

#include "IZelBase.h"

#include <cstdint>
#include <string>

class IZelCmpr;

// wParam 1: files wait for the update launcher; lParam 1 done, 2 done with new master data, else failed.
constexpr uint32_t UM_VERSION_DONE = 2035;
constexpr uint32_t UM_VERSION_FINISH = 2037;
// Sent to the communications window: -1 when the file server cannot be reached.
constexpr uint32_t UM_FILESERVER_STATUS = 2043;
constexpr uint32_t PT_VERSION_FILES_REQUEST = 8;

class IVersionKeeper : public IZelBase {
public:
    virtual void Init(const std::string& userId, IZelCmpr* codec, int headerSize) = 0;
    // 1 when a download is needed, 0 when up to date; the run starts either way.
    virtual int CheckVersion(const std::string& mainVersion) = 0;
    // The key that proves the user's requests for the private account file, derived from the
    // password just typed (CAccountProof::DeriveKey); given before CheckVersion. The keeper keeps
    // it only in memory and wipes it when the run ends; without it the account file is refused.
    virtual void SetAccountKey(const std::string& key) = 0;
};

extern "C" {
IVersionKeeper* CreateVersionKeeper();
void DestroyVersionKeeper(IVersionKeeper* keeper);
}
