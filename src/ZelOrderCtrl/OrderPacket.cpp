// The order body: the input records of the order definition filled from the bound variables,
// the line records and the button's own values; each signed record preceded by its signature
// block; the descriptor's handle last. The signatures cover the content: every record is packed
// first, and each block signs the order's TR code, key, user, session tag, line and the digest of
// all records.
#include "OrderBtnBase.h"

#include "IZelForm.h"
#include "IZelFormVar.h"
#include "RequestInfo.h"
#include "ZelCommon/text/HexText.h"
#include "ZelCommon/packet/PacketData.h"
#include "ZelCommon/system/Prompt.h"
#include "ZelCommon/UtilLib.h"
#include "ZelUserInfo.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr size_t kOrderKeyBytes = 16;

// 32 random hexadecimal characters; empty when the system has no randomness to give.
std::string NewOrderKey() {
    unsigned char bytes[kOrderKeyBytes];
    return RAND_bytes(bytes, sizeof bytes) == 1 ? ToHexText(bytes, sizeof bytes) : std::string();
}

std::string Sha256Hex(const std::string& bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr) != 1) return {};
    return ToHexText(digest, length);
}

std::string WithoutTrailingBlanks(std::string text) {
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

// Right-aligned in width characters of "0"; a longer value stays whole.
std::string ZeroPadded(const std::string& text, int width) {
    return static_cast<int>(text.size()) < width ? std::string(width - text.size(), '0') + text : text;
}

bool Is(const std::string& name, std::initializer_list<const char*> names) {
    for (const char* wanted : names)
        if (name == wanted) return true;
    return false;
}

} // namespace

bool CZelOrderBase::SetPacketData(const CRequestInfo& info, uint32_t handle, CPacketData& body) {
    std::string code = info.m_strTrCode;
    if (const size_t cut = code.find('_'); cut != std::string::npos && cut > 0) code.resize(cut);
    const auto found = GetOrderDefinitions().find(code);
    if (found == GetOrderDefinitions().end() || !found->second) {
        // A body without records or handle would reach nobody: nothing goes out.
        CPrompt::Show(CUtilLib::UTF8toANSI("下單定義中沒有交易代碼 ") + code + CUtilLib::UTF8toANSI("，委託未送出"));
        return false;
    }
    const ZelUserInfo* user = GetUserInfo();
    if (!user) {
        CPrompt::Show(CUtilLib::UTF8toANSI("無法取得使用者資訊"));
        return false;
    }
    // The same content as an order still without an answer goes again under its key, so the
    // server answers that order instead of placing another; any other content is a new order.
    // The key is packed into the records, so a new key means packing them again.
    const auto packUnder = [&](std::string key) {
        m_strOrderKey = std::move(key);
        m_packedRecords.clear();
        if (m_strOrderKey.empty() || !PackRecords(*found->second, m_packedRecords)) return false;
        std::string content;
        for (const CPackedRecord& record : m_packedRecords)
            content += record.bytes;
        m_strBodyDigest = Sha256Hex(content);
        return true;
    };
    if (!packUnder(m_strPendingKey.empty() ? NewOrderKey() : m_strPendingKey)) return false;
    if (!m_strPendingKey.empty() && m_strBodyDigest != m_strPendingDigest && !packUnder(NewOrderKey()))
        return false;
    m_strPackedCode = code;
    return SignPackedRecords(*user, handle, body);
}

bool CZelOrderBase::SignPackedRecords(const ZelUserInfo& user, uint32_t handle, CPacketData& body) {
    m_strSignedSession = user.m_strSessionTag;
    const std::string userId = WithoutTrailingBlanks(user.m_strUserID);
    for (const CPackedRecord& record : m_packedRecords) {
        if (record.signedRecord) {
            // Signed for this session alone: a retry after a re-login is signed again.
            const std::string text = "ZORD2|" + m_strPackedCode + "|" + m_strOrderKey + "|" + userId + "|" +
                                     m_strSignedSession + "|" + record.line + "|" + m_strBodyDigest;
            if (AddCertification(record.account, text, body) <= 0) return false;
        }
        body.AddBinary(record.bytes.data(), static_cast<int32_t>(record.bytes.size()));
    }
    body.AddLong(handle);
    return true;
}

void CZelOrderBase::MarkOrderSent() {
    m_strPendingKey = m_strOrderKey;
    m_strPendingDigest = m_strBodyDigest;
}

bool CZelOrderBase::PackRecords(const ZelRequest& request, std::vector<CPackedRecord>& records) {
    // Only the lines of this order: line records an earlier, longer order left behind stay out.
    for (const ZelRecord& record : request.m_arrInRecord) {
        switch (record.m_nType) {
        case 0:
        case 2: {
            CPackedRecord packed;
            packed.signedRecord = record.m_nType == 2;
            packed.line = "*";
            packed.account = m_pAccountVar ? m_pAccountVar->GetStr(0) : std::string();
            if (!MakeSingleInput(record, packed.bytes, 0)) return false;
            records.push_back(std::move(packed));
            break;
        }
        case 1:
        case 3:
            for (const std::string& key : m_arrSendList) {
                const auto line = m_mapAskInfo.find(key);
                if (line == m_mapAskInfo.end()) continue;
                CPackedRecord packed;
                packed.signedRecord = record.m_nType == 3;
                // The server counts lines as they come in the body.
                packed.line = std::to_string(line->second->m_nOrdinal);
                packed.account = line->second->m_strAccount;
                if (!MakeSingleInput(record, packed.bytes, std::atoi(key.c_str()))) return false;
                records.push_back(std::move(packed));
            }
            break;
        default:
            break;
        }
    }
    return true;
}

bool CZelOrderBase::MakeSingleInput(const ZelRecord& record, std::string& bytes, int line) {
    CPacketData body;
    for (const ZelItem& item : record.m_arrItem) {
        IZelFormVar* formVar = nullptr;
        const bool packed = IsManagedFormVar(item.m_strName, formVar) && formVar
                                ? FormattingDataItemToQuery(*formVar, item, body, line)
                                : SetUnboundItem(item, body);
        // A cut record would move every field after it: the order does not go out.
        if (!packed) return false;
    }
    bytes.assign(reinterpret_cast<const char*>(body.GetData()), static_cast<size_t>(body.GetLength()));
    return true;
}

bool CZelOrderBase::FormattingDataItemToQuery(IZelFormVar& formVar, const ZelItem& item, CPacketData& body,
                                              int line) {
    const std::string& name = formVar.GetName();
    const std::string fullName = formVar.GetFullName();
    const int width = item.m_nLen > 0 ? item.m_nLen : 0;
    // A text wider than its field would be cut into another value (a price ten times too small).
    auto text = [&](const std::string& value, char pad = ' ') {
        if (static_cast<int>(WithoutTrailingBlanks(value).size()) > width) {
            CPrompt::Show(fullName + " has data wider than its field.");
            return false;
        }
        body.AddString(value, width, pad);
        return true;
    };
    const auto lineInfo = m_mapAskInfo.find(std::to_string(line));
    const ZelAskInfo* ask = lineInfo == m_mapAskInfo.end() ? nullptr : lineInfo->second.get();

    switch (BoundField(name)) {
    case EField::Price: {
        const double price = formVar.GetDouble(line);
        if (price < 0) {
            CPrompt::Show(fullName + " has a negative price.");
            return false;
        }
        const char* format = PriceFormat();
        char formatted[64] = "";
        if (format) std::snprintf(formatted, sizeof formatted, format, price);
        std::string digits(formatted);
        std::erase(digits, '.');
        return text(digits);
    }
    case EField::Account:
        return ask && text(ask->m_strAccount);
    case EField::Password:
        // The password never travels in the body.
        return ask && text(std::string(width, '0'));
    case EField::UserId: {
        const ZelUserInfo* user = GetUserInfo();
        return user && text(user->m_strUserID);
    }
    case EField::Text:
        return text(formVar.GetStr(line));
    case EField::LetterC:
        return text("C");
    case EField::FormNo:
        return m_pForm && text(m_pForm->GetFormCode());
    case EField::PadTwo:
        return text(formVar.GetStr(line), '2');
    case EField::PadZero:
        return text(formVar.GetStr(line), '0');
    case EField::OrderInfoOrText:
        if (OrderInfoText()) return AddOrderInfoToPacket(item, body);
        return text(formVar.GetStr(line));
    default:
        break;
    }

    const int kind = formVar.GetType();
    auto unvalueable = [&] {
        CPrompt::Show(fullName + " has unvalueable data type.");
        return false;
    };
    auto invalid = [&] {
        CPrompt::Show(fullName + " has a invalid data type.");
        return false;
    };
    switch (item.m_nType) {
    case 1:
        if (kind == kLong) body.AddLong(static_cast<uint32_t>(formVar.GetLong(line)));
        else if (kind == kText) body.AddLong(static_cast<uint32_t>(std::strtol(formVar.GetStr(line).c_str(), nullptr, 10)));
        else return unvalueable();
        return true;
    case 2:
        if (kind == kULong) body.AddLong(formVar.GetULong(line));
        else if (kind == kText) body.AddLong(static_cast<uint32_t>(std::strtoul(formVar.GetStr(line).c_str(), nullptr, 10)));
        else return invalid();
        return true;
    case 3:
        if (kind == kLong) body.AddDouble(formVar.GetLong(line));
        else if (kind == kULong) body.AddDouble(formVar.GetULong(line));
        else if (kind == kDouble) body.AddDouble(formVar.GetDouble(line));
        else if (kind == kText) body.AddDouble(std::strtod(formVar.GetStr(line).c_str(), nullptr));
        else return invalid();
        return true;
    case 4: {
        std::string value;
        char number[64];
        if (kind == kLong) {
            std::snprintf(number, sizeof number, "%d", formVar.GetLong(line));
            value = number;
        } else if (kind == kULong) {
            std::snprintf(number, sizeof number, "%u", formVar.GetULong(line));
            value = number;
        } else if (kind == kDouble) {
            std::snprintf(number, sizeof number, "%f", formVar.GetDouble(line));
            value = number;
        } else if (kind == kText) {
            value = formVar.GetStr(line);
        } else {
            return invalid();
        }
        // The order's code goes as it is; other values are numbers right-aligned in zeros.
        if (fullName != std::string(m_kind.requestName) + ".CODE_IN") value = ZeroPadded(value, width);
        return text(value);
    }
    default:
        // Order fields are of types 1 to 4; any other binding would write nothing in its place.
        CPrompt::Show(fullName + " has no matching data type.");
        return false;
    }
}

bool CZelOrderBase::SetUnboundItem(const ZelItem& item, CPacketData& body) {
    const std::string& name = item.m_strName;
    const int width = item.m_nLen > 0 ? item.m_nLen : 0;
    switch (UnboundField(name)) {
    case EField::OrderInfo:
        return AddOrderInfoToPacket(item, body);
    case EField::OneTwo:
        body.AddString("2", 1);
        return true;
    case EField::OneZero:
        body.AddString("0", 1);
        return true;
    case EField::OrderKey:
        body.AddString(m_strOrderKey, width);
        return true;
    // The server reads every field by the definitions' widths: these values fill theirs.
    case EField::Async:
        if (!m_pForm) return false;
        if (const ZelUserInfo* user = GetUserInfo()) body.AddString(user->m_strLogoutNotice, width, '0');
        return true;
    case EField::Total: {
        const std::string& total = name == "TOTBUYAMOUNT_AUTO"    ? m_strTotBuyAmount
                                   : name == "TOTSELLAMOUNT_AUTO" ? m_strTotSellAmount
                                                                  : m_strTotCashSellAmount;
        body.AddString(ZeroPadded(total, width), width);
        return true;
    }
    default:
        return SetGarbage(item, body);
    }
}

CZelOrderBase::EField CZelOrderBase::BoundField(const std::string& name) const {
    if (name == "PRICE_IN") return EField::Price;
    if (name == "ACCOUNT_IN") return EField::Account;
    if (name == "PWD_IN") return EField::Password;
    if (name == "USERID_AUTO") return EField::UserId;
    if (Is(name, {"ACCGROUP_IN", "CDGRPNO_IN", "ORGORDNO_IN", "FUNSEQ_IN", "STRATEGY_IN", "RDATEA1_IN",
                  "RDSEQA1_IN", "DNOA1_IN", "RDATEA2_IN", "RDSEQA2_IN", "DNOA2_IN", "FIRSTSELL_IN"}))
        return EField::Text;
    if (name == "MTYPE_IN") return EField::LetterC;
    if (name == "FORMNO_AUTO") return EField::FormNo;
    if (name == "PRICEFLAG_IN") return EField::PadTwo;
    if (name == "ORDKND_IN") return EField::PadZero;
    return EField::ByType;
}

CZelOrderBase::EField CZelOrderBase::UnboundField(const std::string& name) const {
    if (name == "WEBID_IN") return EField::OrderInfo;
    if (name == "PRICEFLAG_IN") return EField::OneTwo;
    if (name == "ORDKND_IN") return EField::OneZero;
    if (name == "ORDKEY_AUTO") return EField::OrderKey;
    if (name == "ASYNC_IN") return EField::Async;
    if (Is(name, {"TOTBUYAMOUNT_AUTO", "TOTSELLAMOUNT_AUTO", "TOTCASHSELLAMOUNT_AUTO"})) return EField::Total;
    return EField::Filler;
}

const char* CZelOrderBase::PriceFormat() const {
    return m_strMarket == "F" || m_strMarket == "O" ? "%013.6f" : "%010.4f";
}

std::optional<std::string> CZelOrderBase::OrderInfoText() const {
    if (m_strMarket == "S" || m_strMarket == "E") return m_strWebIdSE;
    if (m_strMarket == "F" || m_strMarket == "O") return m_strWebIdFO;
    return std::nullopt;
}

bool CZelOrderBase::AddOrderInfoToPacket(const ZelItem& item, CPacketData& body) {
    // Written in the item's width, so the fields after it stay where the definitions put them.
    body.AddString(OrderInfoText().value_or(""), item.m_nLen > 0 ? item.m_nLen : 0);
    return true;
}

bool CZelOrderBase::SetGarbage(const ZelItem& item, CPacketData& body) {
    const int width = item.m_nLen > 0 ? item.m_nLen : 0;
    switch (item.m_nType) {
    case 1:
    case 2:
    case 6:
    case 7:
        body.AddLong(0);
        return true;
    case 3:
        body.AddGarbage(8, 0);
        return true;
    case 4:
        body.AddGarbage(width, ' ');
        return true;
    case 5:
        body.AddLong(static_cast<uint32_t>(width));
        body.AddGarbage(width, ' ');
        return true;
    case 8: {
        char digits[16];
        std::snprintf(digits, sizeof digits, "%04d", width);
        body.AddString(digits, 4);
        body.AddGarbage(width, ' ');
        return true;
    }
    default:
        CPrompt::Show("3.There's no matching data type!");
        return false;
    }
}
