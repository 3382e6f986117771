#include "UserSecret.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::string_view kMagic = "ZUS1";
constexpr size_t kKeyBytes = 32;
constexpr size_t kNonceBytes = 12;
constexpr size_t kTagBytes = 16;

using Key = std::array<unsigned char, kKeyBytes>;

std::mutex g_mutex;
bool g_loaded = false;
Key g_key{};

struct CtxFree {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using Ctx = std::unique_ptr<EVP_CIPHER_CTX, CtxFree>;

std::string ConfigDir() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && xdg[0] == '/')
        return xdg;
    const char* home = std::getenv("HOME");
    return std::string(home && home[0] == '/' ? home : "") + "/.config";
}

// Reads the key when the file is ours, private and whole.
bool ReadKey(const std::string& path, Key& key) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0 &&
              st.st_size == static_cast<off_t>(kKeyBytes) &&
              ::read(fd, key.data(), kKeyBytes) == static_cast<ssize_t>(kKeyBytes);
    ::close(fd);
    if (!ok)
        std::fprintf(stderr, "usersecret: %s is not a private key file of this user\n", path.c_str());
    return ok;
}

// Writes a new key under a temporary name and links it in place, so that two processes making
// the key at once both end up with the one that won.
bool CreateKey(const std::string& path, Key& key) {
    if (RAND_bytes(key.data(), static_cast<int>(key.size())) != 1)
        return false;
    std::string temp = path + "." + std::to_string(::getpid()) + ".new";
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    bool written = ::write(fd, key.data(), kKeyBytes) == static_cast<ssize_t>(kKeyBytes) && ::fsync(fd) == 0;
    ::close(fd);
    bool linked = written && ::link(temp.c_str(), path.c_str()) == 0;
    ::unlink(temp.c_str());
    return linked;
}

bool LoadKey(Key& key) {
    std::lock_guard lock(g_mutex);
    if (!g_loaded) {
        std::string path = CUserSecret::KeyPath();
        std::string dir = path.substr(0, path.rfind('/'));
        ::mkdir(dir.substr(0, dir.rfind('/')).c_str(), 0700);
        ::mkdir(dir.c_str(), 0700);
        struct stat st {};
        bool exists = ::lstat(path.c_str(), &st) == 0;
        // A key made by another process between our look and our link is read back.
        g_loaded = exists ? ReadKey(path, g_key) : CreateKey(path, g_key) || ReadKey(path, g_key);
    }
    key = g_key;
    return g_loaded;
}

}  // namespace

std::string CUserSecret::KeyPath() { return ConfigDir() + "/zelta/user.key"; }

void CUserSecret::Reset() {
    std::lock_guard lock(g_mutex);
    g_loaded = false;
    g_key.fill(0);
}

bool CUserSecret::Protect(std::string_view plain, std::string& blob) {
    blob.clear();
    Key key;
    std::array<unsigned char, kNonceBytes> nonce{};
    if (!LoadKey(key) || RAND_bytes(nonce.data(), static_cast<int>(nonce.size())) != 1)
        return false;
    Ctx ctx(EVP_CIPHER_CTX_new());
    std::string out(kMagic.size() + kNonceBytes + plain.size() + kTagBytes, '\0');
    auto* o = reinterpret_cast<unsigned char*>(out.data());
    int length = 0, last = 0;
    kMagic.copy(out.data(), kMagic.size());
    std::copy(nonce.begin(), nonce.end(), o + kMagic.size());
    unsigned char* cipher = o + kMagic.size() + kNonceBytes;
    if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key.data(), nonce.data()) != 1 ||
        EVP_EncryptUpdate(ctx.get(), nullptr, &length, reinterpret_cast<const unsigned char*>(kMagic.data()),
                          static_cast<int>(kMagic.size())) != 1 ||
        EVP_EncryptUpdate(ctx.get(), cipher, &length, reinterpret_cast<const unsigned char*>(plain.data()),
                          static_cast<int>(plain.size())) != 1 ||
        EVP_EncryptFinal_ex(ctx.get(), cipher + length, &last) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, static_cast<int>(kTagBytes), cipher + plain.size()) != 1)
        return false;
    blob = std::move(out);
    return true;
}

bool CUserSecret::Unprotect(std::string_view blob, std::string& plain) {
    plain.clear();
    Key key;
    if (blob.size() < kMagic.size() + kNonceBytes + kTagBytes || blob.substr(0, kMagic.size()) != kMagic ||
        !LoadKey(key))
        return false;
    const auto* b = reinterpret_cast<const unsigned char*>(blob.data());
    const unsigned char* nonce = b + kMagic.size();
    const unsigned char* cipher = nonce + kNonceBytes;
    size_t cipherBytes = blob.size() - kMagic.size() - kNonceBytes - kTagBytes;
    std::array<unsigned char, kTagBytes> tag{};
    std::copy(cipher + cipherBytes, cipher + cipherBytes + kTagBytes, tag.begin());
    Ctx ctx(EVP_CIPHER_CTX_new());
    std::string out(cipherBytes, '\0');
    auto* o = reinterpret_cast<unsigned char*>(out.data());
    int length = 0, last = 0;
    if (!ctx || EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key.data(), nonce) != 1 ||
        EVP_DecryptUpdate(ctx.get(), nullptr, &length, reinterpret_cast<const unsigned char*>(kMagic.data()),
                          static_cast<int>(kMagic.size())) != 1 ||
        EVP_DecryptUpdate(ctx.get(), o, &length, cipher, static_cast<int>(cipherBytes)) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(kTagBytes), tag.data()) != 1 ||
        EVP_DecryptFinal_ex(ctx.get(), o + length, &last) != 1)
        return false;
    plain = std::move(out);
    return true;
}
