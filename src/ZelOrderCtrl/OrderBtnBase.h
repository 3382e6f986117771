#pragma once
// What the domestic and the overseas order buttons have in common: the form-variable bindings,
// the hidden reply window, the order lines, the order definitions of the library, the order
// settings and data files, the design-time defaults and the order summary. Each button library
// links this code, so each has its own module-wide definitions (its own copy of the statics).

#include "XMLTraverse.h"
#include "ZelAskInfo.h"
#include "ZelCtrls/ZelControl.h"
#include "ZelRequest.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CMsgWindow;
class COrdCondMap;
class CPacketData;
class CRequestInfo;
class CRequestResult;
class IZelFormVar;
struct ZelUserInfo;

class CZelOrderBase : public CZelControl {
public:
    // The texts by which the two buttons differ.
    struct CKind {
        const char* className;   // the control type
        const char* orderFile;   // the order definitions in the request folder
        const char* requestName; // the request of the design-time defaults
        const char* label;       // drawn in design mode
        const char* createFail;  // the box when the reply window cannot be made
    };

    explicit CZelOrderBase(const CKind& kind);
    ~CZelOrderBase() override;

    // IZelControl
    bool CreateControl(int id, QWidget* parent) override;
    // Notes whether the button's element bound any variable: such a button keeps exactly those
    // bindings in the designer.
    void ReadData(const CXMLNode& first) override;
    void Update() override {}
    bool IsWindowless() const override { return true; }
    void OnDraw(QPainter* painter) override;

    // Binding operations of every form-variable property.
    virtual std::string getFormVar(const std::string& name) const;
    virtual void setFormVar(const std::string& name, const std::string& value);
    bool IsManagedFormVar(const std::string& name, IZelFormVar*& formVar) const;

    // Script-method slots shared by both buttons.
    virtual std::string getPopUp(const std::string& name) const;
    virtual void setPopUp(const std::string& name, const std::string& value);
    virtual int getOrdFlag(const std::string& name) const;
    virtual void setOrdFlag(const std::string& name, int value);
    // Runs the form's own ONLOAD again (the user's certificate flag changed).
    virtual void reloadCAInfo(const std::string& name, const std::string& argument);
    // Runs the event's script function with the argument text; nothing without a function.
    void RunScript(const std::string& event, const std::string& arguments);

    // The id of the reply window: the requester window of an order's descriptor; 0 before
    // CreateControl.
    uint32_t GetReplyWindow() const;
    // A result routed to the reply window (copy-data 23, sequence 10000 and up).
    virtual void ProcessOrderReceive(const CRequestResult& result);

    // Order definitions of this library, read once per process from the request folder.
    void LoadOrderXML();
    static const CZelRequestMap& GetOrderDefinitions();
    // Frees the definitions (the factory's Destroy called with no object).
    static void ReleaseOrderDefinitions();

    // Settings and data files.
    void ReadOrderInfoFile();
    void ReadFGX();
    void ReadXML_AG(const CXMLNode& node);
    const std::string& GetConsentExpiry() const { return m_strExpireDate; }
    const std::string& GetOrderInfoSE() const { return m_strWebIdSE; }
    const std::string& GetOrderInfoFO() const { return m_strWebIdFO; }

    // Design-time defaults: the form gets the request of this kind of button, and every
    // unbound form-variable property is bound to the variable of that request of its name.
    // CreateControl runs them in design mode for a button that came without bindings (placed new,
    // or pasted where none of its variables exist): a button read with its bindings keeps exactly
    // those, since a binding added there changes what the screen sends (a bound CHECKFORORDER
    // asks for a check flag on every line).
    void AddDefaultFormVars();
    void SetDefaultFormVars();
    // Sizes the reply variables of that request to the number of codes; the argument is not read.
    void SetReturnFormVarSize(int unused);
    // Appends the order summary ("TAG|value" texts) that every form the button shows receives.
    virtual void GetNecessaryData(std::vector<std::string>& summary);

    // ---- the order road (OrderSend.cpp) ----
    // The lines of this order into the line records and the send list; the number of lines sent,
    // 0 when the order must stop.
    int PrepareOrder();
    // The order TR code of the button's market; the argument is not read.
    virtual std::string FindTRCode(const std::string& unused) const = 0;
    // The market letter of a code from the code tables ("F", "O", "S", "E"), empty when none.
    static std::string FindMarket(const std::string& code);
    void SetDefaultInfoSet(CRequestInfo& info, const std::string& sequence) const;
    // Shows a form as a dialog with the order summary; the modal result, -1 when not shown.
    long RunDialog(const std::string& formFile, const std::string& caption, int mode, int total, int count);
    const std::vector<std::string>& GetSendList() const { return m_arrSendList; }

    // ---- the body (OrderPacket.cpp) ----
    // Packs the records of the descriptor's TR code, has the signed records signed over the
    // content and ends the body with the descriptor's handle. False, with its box shown, when the
    // order must not go out.
    bool SetPacketData(const CRequestInfo& info, uint32_t handle, CPacketData& body);
    // The order key of the body last built, and whether that body repeats an order still without
    // an answer.
    const std::string& GetOrderKey() const { return m_strOrderKey; }
    // Called once the body is handed over: until a real answer comes, the same content goes
    // out again under the same key.
    void MarkOrderSent();

    // ---- the reply (OrderReply.cpp) ----
    int ProcessError(CRequestResult& result);
    // False when the body ends before its records do.
    bool ProcessReturnData(const CRequestResult& result);

    // ---- the order conditions (OrderConditions.cpp) ----
    // The conditions of an account: read from the account's file in the user folder the first
    // time the file is there, then kept for every button of the library. Null for an empty
    // account or one without a file.
    COrdCondMap* GetCondition(const std::string& account);
    // Fills the cached conditions of the account from its file; an account not cached is left.
    void LoadCondition(const std::string& account);
    // Empties the cached conditions of the account; null when it has none cached.
    COrdCondMap* ClearIndiCondition(const std::string& account);
    // RELOADCOND: the account's file is read again into its cached conditions.
    void UpdateMaps(const std::string& which);
    // Frees the cached conditions of the library.
    static void ReleaseConditions();
    // -1 when the list is absent, else 1 when the code (trailing blanks dropped) is on it, 0 when not.
    static int CheckCode(const COrdCondMap& map, const std::string& name, const std::string& code);
    // The same for the code's category: its industry as a stock, its product as a future or an
    // option (an option product "TX" and one more letter counts as "TXO").
    static int CheckCategory(const COrdCondMap& map, const std::string& name, const std::string& code);
    static int CheckFCategory(const COrdCondMap& map, const std::string& name, const std::string& code);
    static int CheckOCategory(const COrdCondMap& map, const std::string& name, const std::string& code);
    // Takes a line that breaks a condition out of this send, with a message at the line; the
    // number of lines left to send.
    int SetConditionError(const std::string& line, ZelAskInfo& record);

    const std::string& GetMarketLetter() const { return m_strMarket; }
    void SetMarketLetter(const std::string& letter) { m_strMarket = letter; }
    IZelFormVar* GetAccountVar() const { return m_pAccountVar; }
    void SetAccountVar(IZelFormVar* formVar) { m_pAccountVar = formVar; }

protected:
    // Value kinds of a form variable (IZelFormVar::GetType) that order fields read and write.
    enum EVarKind { kLong = 1, kULong = 2, kDouble = 3, kText = 4 };

    // One record of the body as packed, before the signature blocks go in front of the signed ones.
    struct CPackedRecord {
        std::string bytes;
        bool signedRecord = false;
        std::string line;    // the line the signature names; "*" for the whole order
        std::string account; // whose owner signs
    };

    // The user information of the form's main frame; null without form, frame or user.
    ZelUserInfo* GetUserInfo() const;
    // Signs the order text for the account's owner and appends the block; greater than 0 on
    // success, else the failure is shown and the result returned.
    int AddCertification(const std::string& account, const std::string& text, CPacketData& body);

    // Shows why an account whose condition file cannot be used may not order.
    static void ShowConditionFault(const COrdCondMap& map);

    // Registers the form-variable properties and the four events; a button calls it with its
    // own list, in its own order.
    void AddFormVarProperties(CPropertyMap& map, const std::vector<const char*>& names);
    void AddOrderEvents(CEventMap& map);
    // "TAG|" and the value at index 0 of the variable bound to name, when it is bound.
    void AppendTag(std::vector<std::string>& summary, const char* tag, const char* name) const;
    // The COD element: the first code; the domestic button adds the codes of market "S".
    virtual std::string MakeCodeElement(IZelFormVar& codes) const;
    // Walks a settings file of the user settings folder: for each child element of the root
    // "USRDEFDATA" (any case), each of its "ITEM" children with the setting's name and the
    // item's number. Nothing when the file is missing, does not parse or has another root.
    static void ReadSettingItems(const std::string& fileName,
                                 const std::function<void(const std::string&, int)>& visit);

    // Definitions reader handlers.
    void hdlRequest(std::string&, std::string&, uint32_t&, uint32_t&);
    void hdlAttrRequest(std::string&, std::string&, uint32_t&, uint32_t&);
    void hdlAttrRequestInRecord(std::string&, std::string&, uint32_t&, uint32_t&);
    void hdlRequestInRecord(std::string&, std::string&, uint32_t&, uint32_t&);
    void hdlAttrRequestOutRecord(std::string&, std::string&, uint32_t&, uint32_t&);
    void hdlRequestOutRecord(std::string&, std::string&, uint32_t&, uint32_t&);

    const CKind& m_kind;
    std::map<std::string, IZelFormVar*> m_mapFormVar;
    CXMLTraverse<CZelOrderBase> m_xmlTraverse;
    std::string m_strPopupDlg;
    // State of one order, kept between orders and filled by the input check and the send road:
    // the account and password variables, the lines by index text, the reply's event arguments,
    // the lines the check collected and the lines of the current send.
    IZelFormVar* m_pAccountVar = nullptr;
    IZelFormVar* m_pPasswordVar = nullptr;
    std::map<std::string, std::unique_ptr<ZelAskInfo>> m_mapAskInfo;
    std::string m_strReceiveArgs;
    std::vector<long> m_arrCheckedLines;
    bool m_bOrdering = false; // an order is on its road (a confirmation or a wait is open)
    int m_nSpeedOrd = 0;
    std::vector<std::string> m_arrSendList;
    // The order's buy, sell and cash-sell totals, set by the checks.
    std::string m_strTotBuyAmount;
    std::string m_strTotSellAmount;
    std::string m_strTotCashSellAmount;
    std::string m_strExpireDate;
    std::string m_strMarket;
    std::string m_strWebIdSE;
    std::string m_strWebIdFO;

private:
    // Body building: each returns false after showing why the record cannot be packed.
    bool PackRecords(const ZelRequest& request, std::vector<CPackedRecord>& records);
    bool MakeSingleInput(const ZelRecord& record, std::string& bytes, int line);
    bool FormattingDataItemToQuery(IZelFormVar& formVar, const ZelItem& item, CPacketData& body, int line);
    bool SetUnboundItem(const ZelItem& item, CPacketData& body);
    bool SetGarbage(const ZelItem& item, CPacketData& body);
    bool AddOrderInfoToPacket(const ZelItem& item, CPacketData& body);
    // Reply reading.
    struct CSavedVar {
        IZelFormVar* formVar;
        std::vector<std::string> values;
    };
    std::vector<CSavedVar> SaveOutVars() const;
    void ProcessSingleData(const ZelRecord& record, CPacketData& body, int line);
    void ProcessMultiData(const ZelRecord& record, CPacketData& body);
    bool FormattingDataQueryToItem(IZelFormVar& formVar, const ZelItem& item, CPacketData& body, int line);

    void ReadRecordItems(std::vector<ZelRecord>& records);
    void OnReplyMessage(uint32_t copyId, const std::string& bytes);

    std::unique_ptr<CMsgWindow> m_pReplyWnd;
    // The form file's element (or a pasted one) bound at least one variable.
    bool m_bReadBindings = false;
    // The key the next body carries, and the key and record digest of the order sent last that
    // has no real answer yet (a local time-out or "not connected" is none).
    std::string m_strOrderKey;
    std::string m_strBodyDigest;
    std::string m_strPendingKey;
    std::string m_strPendingDigest;
    // The request and record being read from the definitions file.
    ZelRequest* m_pCurRequest = nullptr;
    std::unique_ptr<ZelRequest> m_pDuplicate;
    ZelRecord m_curRecord;
};
