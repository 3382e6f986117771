#include "ZelCA/CaSigners.h"

#include "BRDurododideATL/BRCapi.h"
#include "ZelCA/CaLog.h"
#include "ZelCommon/UtilLib.h"

#include <openssl/crypto.h>

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace {

// The signing component's code for a wrong certificate password.
constexpr int kWrongPasswordCode = 5208;

bool SameName(const std::string& name, const char* wanted) {
    return std::equal(name.begin(), name.end(), wanted, wanted + std::char_traits<char>::length(wanted),
                      [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
}

} // namespace

CCaSigner::CCaSigner(std::string id_, std::string folder_, std::string password_, std::string flag_)
    : id(std::move(id_)), folder(std::move(folder_)), flag(std::move(flag_)), password(std::move(password_)) {}

CCaSigner::~CCaSigner() {
    OPENSSL_cleanse(password.data(), password.size());
}

CCaSigners::CCaSigners(CCaLog& log) : m_log(log), m_worker([this] { Work(); }) {}

CCaSigners::~CCaSigners() {
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        m_bStop = true;
    }
    m_wake.notify_all();
    m_worker.join();
}

void CCaSigners::Reset(std::vector<std::shared_ptr<CCaSigner>> signers) {
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        m_signers.clear();
        for (std::shared_ptr<CCaSigner>& signer : signers)
            m_signers[signer->id] = std::move(signer);
        m_bChanged = true;
    }
    m_wake.notify_all();
}

std::shared_ptr<CCaSigner> CCaSigners::Find(const std::string& id) const {
    const std::lock_guard<std::mutex> lock(m_lock);
    const auto found = m_signers.find(id);
    return found == m_signers.end() ? nullptr : found->second;
}

std::string CCaSigners::FindCertFile(const std::string& folder) {
    std::error_code error;
    const std::filesystem::path dir(CUtilLib::ANSItoUTF8(folder));
    for (const char* wanted : {"brelmont.pfx", "certsig.p12"})
        for (const auto& entry : std::filesystem::directory_iterator(dir, error))
            if (entry.is_regular_file(error) && SameName(entry.path().filename().string(), wanted))
                return entry.path().string();
    return {};
}

void CCaSigners::Prepare(CCaSigner& signer, CCaLog& log) {
    const std::lock_guard<std::mutex> lock(signer.lock);
    if (signer.status != CCaSigner::kNotPrepared) return;
    log.Write("[" + signer.id + "][" + signer.folder + "][" + signer.flag + "][" + std::to_string(signer.status) + "]");
    // An ID whose flag switches signing off is ready without a key.
    if (signer.Unsigned()) {
        signer.status = CCaSigner::kReady;
        return;
    }
    Select(signer, signer.password, log);
    if (signer.status == CCaSigner::kReady) {
        OPENSSL_cleanse(signer.password.data(), signer.password.size());
        signer.password.clear();
    }
}

bool CCaSigners::Replaced(const CCaSigner& signer) {
    // A file that cannot be read now (a removable disk pulled after login) replaced nothing: the
    // key selected from it goes on signing.
    std::error_code error;
    const std::filesystem::path path(signer.path);
    const auto modified = std::filesystem::last_write_time(path, error);
    if (error) return false;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    return !error && (modified != signer.modified || size != signer.size);
}

void CCaSigners::Select(CCaSigner& signer, const std::string& password, CCaLog& log) {
    signer.capi.reset();
    const std::string path = password.empty() ? std::string() : FindCertFile(signer.folder);
    if (path.empty()) {
        // The path of the file last selected stays: a file put back there is tried again.
        signer.status = CCaSigner::kNoCertificate;
        log.Write("CA_RET_ERR_FILENOTFOUND");
        return;
    }
    // Taken before the selection, and kept whatever its outcome: a file replaced while it is
    // read, or after it failed to open, is selected again at the next signature.
    std::error_code error;
    signer.path = path;
    signer.modified = std::filesystem::last_write_time(path, error);
    signer.size = error ? 0 : std::filesystem::file_size(path, error);
    auto capi = std::make_unique<BRCapi>();
    const int result = capi->selectUser3(signer.id, "//S_C=TW//", path, password);
    log.Write("Select User[" + std::to_string(result) + "]");
    if (result == 0) {
        signer.capi = std::move(capi);
        signer.status = CCaSigner::kReady;
    } else {
        signer.status = result == kWrongPasswordCode ? CCaSigner::kWrongPassword : CCaSigner::kFailed;
    }
}

void CCaSigners::Work() {
    std::unique_lock<std::mutex> lock(m_lock);
    for (;;) {
        // Sleeps until the signers change or the object goes: a signer in error stays so until
        // its record (password, folder) changes.
        m_wake.wait(lock, [this] { return m_bStop || m_bChanged; });
        if (m_bStop) return;
        m_bChanged = false;
        std::vector<std::shared_ptr<CCaSigner>> waiting;
        for (const auto& [id, signer] : m_signers)
            if (signer->status == CCaSigner::kNotPrepared) waiting.push_back(signer);
        lock.unlock();
        for (const std::shared_ptr<CCaSigner>& signer : waiting) {
            Prepare(*signer, m_log);
            const std::lock_guard<std::mutex> stop(m_lock);
            if (m_bStop) break;
        }
        lock.lock();
    }
}
