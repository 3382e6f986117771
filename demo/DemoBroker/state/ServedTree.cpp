#include "ServedTree.h"

#include "DemoBroker/DemoUsers.h"
#include "FgxFormat.h"
#include "ZelCommon/files/FileBytes.h"
#include "ZelCommon/files/ZelPath.h"
#include "Zlib.h"
#include "versign/AccountStamp.h"
#include "versign/VerSign.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDateTime>
#include <QList>

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Which lines of which shipped code file become a master file. Warrant lines of the stock file
// (a non-blank underlying at columns 31-36) go to w1mast (listed) and w2mast (over the counter),
// the rest to smast; the client appends both warrant files to smast.dat again.
enum class Lines { All, Stocks, ListedWarrants, OtcWarrants };
struct MasterSource {
    const char* name;
    const char* source; // under Data/Code; null: an empty file
    Lines lines;
};
const MasterSource kMasterSources[] = {
    {"smast.dat.gz", "StockCode.txt", Lines::Stocks},
    {"w1mast.dat.gz", "StockCode.txt", Lines::ListedWarrants},
    {"w2mast.dat.gz", "StockCode.txt", Lines::OtcWarrants},
    {"sinfo.dat.gz", nullptr, Lines::All},
    {"tmast.dat.gz", nullptr, Lines::All},
    {"fmast.dat.gz", "FutureCode.txt", Lines::All},
    {"ff_mast.dat.gz", "FFutureCode.txt", Lines::All},
    {"ff_mastn.dat.gz", nullptr, Lines::All},
    {"omast.dat.gz", "OptionCode.txt", Lines::All},
    {"fo_mast.dat.gz", "FOptionCode.txt", Lines::All},
    {"fmast_o.dat.gz", nullptr, Lines::All},
    {"fmast_y.dat.gz", nullptr, Lines::All},
    {"omast_y.dat.gz", nullptr, Lines::All},
    {"gbhk_pmast.dat.gz", "HKStock.txt", Lines::All},
    {"gbhk_omast.dat.gz", "HKOption.txt", Lines::All},
    {"gbhk_amast.dat.gz", "AShare.txt", Lines::All},
    {"emast.dat.gz", "EStockCode.txt", Lines::All},
    {"Ecocode.dat.gz", nullptr, Lines::All},
};

std::string Filter(const std::string& text, Lines lines) {
    if (lines == Lines::All) return text;
    std::string out;
    for (const QByteArray& line : QByteArray::fromStdString(text).split('\n')) {
        if (line.trimmed().isEmpty()) continue;
        bool warrant = line.size() >= 37 && !line.mid(31, 6).trimmed().isEmpty();
        bool otc = line.size() > 22 && line[22] == '1';
        if ((lines == Lines::Stocks && !warrant) || (lines == Lines::ListedWarrants && warrant && !otc) ||
            (lines == Lines::OtcWarrants && warrant && otc))
            out += line.toStdString() + "\n";
    }
    return out;
}

std::string Sha256(const std::string& bytes) {
    return QCryptographicHash::hash(QByteArray::fromStdString(bytes), QCryptographicHash::Sha256)
        .toHex()
        .toStdString();
}

bool Write(const std::string& path, const std::string& bytes) {
    std::error_code ec;
    fs::create_directories(fs::path(path).parent_path(), ec);
    return CFileBytes::WriteReplacing(path, bytes);
}

std::string Field(const std::string& value, size_t width) {
    std::string out = value.substr(0, width);
    out.resize(width, ' ');
    return out;
}

// One fixed-width line per account: PersonID 10, Market 1, BrokerID 7, AccntNum 7, AccntName 40,
// BankAccnt 16, TSE 1, OTC 1, Credit 1, DayTrade 1 (Big5, CR LF).
std::string AccountFile(const CDemoUser& user) {
    std::string out;
    for (const CDemoAccount& a : user.accounts)
        out += Field(a.ownerId, 10) + Field(a.market, 1) + Field(a.brokerId, 7) + Field(a.account, 7) +
               Field(a.name, 40) + Field(a.bankAccount, 16) + Field(a.tse, 1) + Field(a.otc, 1) +
               Field(a.credit, 1) + Field(a.dayTrade, 1) + "\r\n";
    return out;
}

std::string XmlHead(const char* root) {
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<") + root + ">\r\n";
}

} // namespace

const std::vector<std::string>& CServedTree::Folders() {
    static const std::vector<std::string> folders = {"Orvexa2", "DKS2", "Quickline2"};
    return folders;
}

const std::vector<std::string>& CServedTree::MasterFiles() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> list;
        for (const MasterSource& source : kMasterSources)
            list.push_back(source.name);
        return list;
    }();
    return names;
}

bool CServedTree::Build(const std::string& installRoot, const std::string& root,
                        const std::string& signingKey, std::string& error) {
    // Master files, as installed (gunzipped) and as served.
    std::vector<std::pair<std::string, std::string>> masters;
    for (const MasterSource& source : kMasterSources) {
        std::string text;
        if (source.source) {
            std::string path = CZelPath::Resolve(installRoot + "/Data/Code/" + source.source).string();
            if (!CFileBytes::Read(path, text)) {
                error = "cannot read " + path;
                return false;
            }
            text = Filter(text, source.lines);
        }
        masters.emplace_back(source.name, text);
    }
    // Forms of the installation, with the version at bytes 4-7 (little-endian).
    std::vector<std::pair<std::string, std::string>> forms;
    std::error_code ec;
    fs::path formDir = CZelPath::Resolve(installRoot + "/Form");
    for (const fs::directory_entry& entry : fs::directory_iterator(formDir, ec)) {
        // A form the client would refuse for its size is neither read nor served.
        std::string bytes;
        if (entry.is_regular_file() && CFileBytes::Read(entry.path().string(), bytes, CFgxFormat::kFormLimit))
            forms.emplace_back(entry.path().filename().string(), bytes);
    }
    std::sort(forms.begin(), forms.end());
    std::string formTable = XmlHead("FORMVERTBL");
    for (const auto& [name, bytes] : forms) {
        uint32_t version = 0;
        for (int i = 7; bytes.size() >= 8 && i >= 4; --i)
            version = version << 8 | uint8_t(bytes[size_t(i)]);
        char text[16];
        std::snprintf(text, sizeof(text), "%010u", version);
        formTable +=
            "\t<FORMVER FILENAME='" + name + "' SHA256='" + Sha256(bytes) + "'>" + text + "</FORMVER>\r\n";
    }
    formTable += "</FORMVERTBL>\r\n";
    std::string formTableFgx;
    if (!CFgxFormat::Pack(formTable, 0, formTableFgx)) {
        error = "cannot pack FormVerTbl.fgx";
        return false;
    }
    // The main version: the hour the tree was made, ten digits, so that a later tree compares greater.
    const std::string mainVersion = QDateTime::currentDateTimeUtc().toString("yyyyMMddHH").toStdString();

    for (const std::string& folder : Folders()) {
        const std::string base = root + "/" + folder;
        std::string table =
            XmlHead("ZELVERTBL") + "\t<MAINVER PATH='data/pc_file'>" + mainVersion + "</MAINVER>\r\n";
        auto entry = [&](const std::string& name, const std::string& path, const std::string& installed) {
            table += "\t<ZELVER NAME='" + name + "' PATH='" + path + "' RERUN='0' SHA256='" +
                     Sha256(installed) + "'>" + mainVersion + "</ZELVER>\r\n";
        };
        bool ok = Write(base + "/data/FormVerTbl.fgx", formTableFgx);
        entry("FormVerTbl.fgx", "data", formTableFgx);
        for (const auto& [name, bytes] : forms) {
            ok = ok && Write(base + "/form/" + name, bytes);
            entry(name, "form", bytes);
        }
        for (const auto& [name, text] : masters) {
            std::string gz;
            ok = ok && CZlib::Gzip(text, gz) && Write(base + "/data/master/" + name, gz);
            table += "\t<DATAFILE NAME='" + name + "' PATH='data/master' SHA256='" + Sha256(text) + "'/>\r\n";
        }
        table += "</ZELVERTBL>\r\n";
        std::string tableFgx;
        ok = ok && CFgxFormat::Pack(table, 0, tableFgx) && Write(base + "/ZelVerTbl.fgx", tableFgx);
        std::string signature = CVerSign::Sign(signingKey, tableFgx);
        if (!ok || signature.empty() || !Write(base + "/ZelVerTbl.sig", signature)) {
            error = "cannot write the tree of " + folder;
            return false;
        }
    }
    // The account files' stamps name their user and the time the tree was made.
    const std::string made = QDateTime::currentDateTimeUtc().toString("yyyyMMddHHmmss").toStdString();
    for (const CDemoUser& user : CDemoUsers::All()) {
        std::string gz;
        const std::string path = root + "/acnt/" + user.id + "/account.dat.gz";
        if (!CZlib::Gzip(AccountFile(user), gz) || !Write(path, gz)) {
            error = "cannot write " + path;
            return false;
        }
        const std::string stamp = CAccountStamp::Make(signingKey, user.id, made, gz);
        if (stamp.empty() || !Write(path + ".sig", stamp)) {
            error = "cannot sign " + path;
            return false;
        }
    }
    return true;
}

bool CServedTree::Resolve(const std::string& key, std::string& path, std::string* underTree) const {
    if (key.empty() || key.front() == '/' || key.find('\\') != std::string::npos ||
        key.find('\0') != std::string::npos)
        return false;
    // "." parts name nothing (the version manager's own keys carry one); they are dropped, so
    // that the file a key names is judged by where it is, not by how the key spells it.
    fs::path relative;
    for (const QByteArray& part : QByteArray::fromStdString(key).split('/')) {
        if (part.isEmpty() || part == "..") return false;
        if (part != ".") relative /= part.toStdString();
    }
    if (relative.empty()) return false;
    // The canonical form must stay inside the tree (a link inside it may not lead out). The
    // first error is the one that counts: a later call must not clear it.
    std::error_code ec, rootError;
    const fs::path full = fs::weakly_canonical(fs::path(m_root) / relative, ec);
    const fs::path root = fs::weakly_canonical(fs::path(m_root), rootError);
    if (ec || rootError || !CZelPath::IsUnder(full.string(), root.string()) ||
        !fs::is_regular_file(full, ec) || ec)
        return false;
    path = full.string();
    if (underTree) *underTree = full.lexically_relative(root).generic_string();
    return true;
}
