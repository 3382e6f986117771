#pragma once
// What the domestic and the overseas order buttons have in common: the form-variable bindings,
// the hidden reply window, the order lines, the order definitions of the library, the order
// settings and data files, the design-time defaults and the order summary. Each button library
// links this code, so each has its own module-wide definitions (its own copy of the statics).

#include "OrdCondMap.h"
#include "XMLTraverse.h"
#include "ZelAskInfo.h"
#include "ZelCtrls/ZelControl.h"
#include "ZelRequest.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CMsgWindow;
class CPacketData;
class CRequestInfo;
class CRequestResult;
class IZelFormVar;
struct ZelUserInfo;

class CZelOrderBase : public CZelControl {
public:
    // The texts and rules by which the two buttons differ.
    struct CKind {
        const char* className;   // the control type
        const char* orderFile;   // the order definitions in the request folder
        const char* requestName; // the request of the design-time defaults
        const char* label;       // drawn in design mode
        const char* createFail;  // the box when the reply window cannot be made
        const char* markets;     // the code-table markets that give a code its letter, in order
        const char* certPathFail;     // the box of signing result -7 (UTF-8)
        const char* certPasswordFail; // the box of signing result -2 (UTF-8)
        COrdCondMap::ENames conditions; // the condition names of the library's accounts
        bool stopsWithoutMarket;  // an order whose codes found no market stops with a box
        bool boxBeforeCaFail;     // a line without its certificate password: the box comes first
        bool typeCIsOddLot;       // order type "C" is exempt from the quantity limit like "2"
        bool amountSkipsSide04;   // the amount limit leaves side "04" alone
    };

    // How a field of the order body is filled (the bound variable's name or the unbound item's).
    enum class EField {
        ByType,          // by the item's type
        Price,           // the price in the market's format without its point
        Account,         // the line's account
        Password,        // zeros: the password never travels
        UserId,          // the user's id
        Text,            // the text as it stands
        LetterC,         // the letter "C"
        FormNo,          // the form's code
        PadTwo,          // the text padded with "2"
        PadZero,         // the text padded with "0"
        OrderInfoOrText, // the market's order information, else the variable's text
        OrderInfo,       // the market's order information (blanks when it has none)
        OneTwo,          // "2" in one byte
        OneZero,         // "0" in one byte
        Async,           // the user's asynchronous flag
        OrderKey,        // the order's key
        Total,           // the buy, sell or cash-sell total of the checks
        Filler           // the filler of the item's type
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
    virtual void execOrder(const std::string& name, const std::string& argument);
    virtual void updateCondMaps(const std::string& name, const std::string& argument);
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
    // The market letter of a code: the upper-case first letter of the first of the button's
    // code-table markets that holds it ("F", "O", "S", "E"; overseas also "G"), empty when none.
    std::string FindMarket(const std::string& code) const;
    void SetDefaultInfoSet(CRequestInfo& info, const std::string& sequence) const;
    // Shows a form as a dialog with the order summary; the modal result, -1 when not shown.
    long RunDialog(const std::string& formFile, const std::string& caption, int mode, int total, int count);
    const std::vector<std::string>& GetSendList() const { return m_arrSendList; }

    // The whole road of one order, from the identity checks to the hand-over of the body.
    int OrderNow();
    // The input check: the button's market letter from the codes and the lines selected; false
    // with the error text ("code,line") when the order cannot go on.
    virtual bool CheckInputBeforeOrder(std::string& error) = 0;
    // Presence of one variable at every selected line (PWD_IN: any value); the first argument is
    // not read. False with the missing code when unbound, the empty code and line when empty.
    bool TestValueHave(IZelFormVar* unused, const std::string& name, int missingCode, int emptyCode,
                       std::string& error);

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
    // The stock check of the lines to send, after the lines are prepared: a line that breaks a
    // condition is taken out of the send; the rule broken is answered only when no line is left.
    // 0 = go on; -1 = an account's condition file cannot be used (already shown).
    int CheckCondition();
    int CheckCondition(int line, ZelAskInfo& record);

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

    // A category test of the condition lists (CheckCategory, CheckFCategory, CheckOCategory).
    using CategoryTest = int (*)(const COrdCondMap&, const std::string&, const std::string&);
    static constexpr int kConditionFault = -1;

    // The user information of the form's main frame; null without form, frame or user.
    ZelUserInfo* GetUserInfo() const;
    // The order goes as several lines or accounts: CODE_IN or ACCOUNT_IN holds more than one
    // value, or CHECKFORORDER is bound.
    bool IsMultiLineOrder() const;
    // Signs the order text for the account's owner and appends the block; greater than 0 on
    // success, else the failure is shown and the result returned.
    virtual int AddCertification(const std::string& account, const std::string& text, CPacketData& body);

    // ---- the steps of the order road by which the buttons differ ----
    // An ACCOUNT_IN value that is none of the customer's own makes the road stop.
    virtual bool CheckOwnAcc(const ZelUserInfo&) const { return true; }
    // Further rights of the user to order for the accounts given (shown when refused).
    virtual bool MayOrder(const ZelUserInfo&) { return true; }
    // The condition checks of the prepared lines, with the warning form of a broken rule.
    virtual bool ConditionsHold();
    // Whether the stock check runs for this order.
    virtual bool StockCheckRuns() const = 0;
    // CHECKFORORDER picked the lines (the input check's step that reads the flags).
    virtual void OnLinesPicked() {}
    // Whether a limit price (trailing blanks and zeros after the point dropped) has no more
    // decimals than the line's market allows.
    virtual bool PriceValidAt(const std::string& price, int line) const = 0;

    // ---- the input check's common steps ----
    // "code,line".
    static std::string ErrorText(int code, int line);
    // The text at one line of a bound variable; empty for an unbound variable or a missing line.
    std::string LineValue(const std::string& name, int line) const;
    // The line's price type, as the order screens write it and the broker reads it: "M" at the
    // market, "L" (or none) at a limit.
    bool IsMarketPriceAt(int line) const;
    bool IsLimitPriceAt(int line) const;
    // The account and code variables, the market letter of the codes, the selected lines, the
    // password variable and the accounts.
    bool CheckLinesAndAccounts(std::string& error);
    // Every selected line orders more than 0, unless the first line's side is "04".
    bool CheckQuantities(std::string& error);
    // The limit price of every selected buy or sell at a limit; a combination line may go at 0
    // when zeroOnCombination.
    bool CheckLimitPrices(std::string& error, bool zeroOnCombination);
    // One notice with the order summary; the dialog's result, -1 when it cannot be shown.
    long ShowNotice(const std::string& formFile);
    // ORDCNT_IN_AUTO, when bound, says how many lines go.
    void SetOrderCount();
    // The line passes unless its code or category is excepted (1), or include lists exist and
    // neither holds it (2).
    static int SideLists(const COrdCondMap& map, const std::string& exceptPrefix, const std::string& includePrefix,
                         const std::string& suffix, const std::string& code, CategoryTest category);

    // ---- the body's fields by which the buttons differ ----
    virtual EField BoundField(const std::string& name) const;
    virtual EField UnboundField(const std::string& name) const;
    // The printf format of a price on the button's market; null: the price is an empty text.
    virtual const char* PriceFormat() const;
    // The order information the button's market sends as WEBID_IN, when it sends any.
    virtual std::optional<std::string> OrderInfoText() const;

    // Shows why an account whose condition file cannot be used may not order.
    static void ShowConditionFault(const COrdCondMap& map);

    // Registers SPEEDORD, the button's form-variable properties in its own order, ORDERNOW,
    // POPUPDLG, RELOADCOND and RELOADCAINFO; and the four events.
    void AddOrderProperties(CPropertyMap& map, const std::vector<const char*>& formVars);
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
    // The records SetPacketData packed last, signed for the user's session and ended with the
    // handle: the same order for the session it now goes in. False, with its box shown, when a
    // signature fails.
    bool SignPackedRecords(const ZelUserInfo& user, uint32_t handle, CPacketData& body);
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
    // The records of the body built last, its TR code and the session its signatures name.
    std::vector<CPackedRecord> m_packedRecords;
    std::string m_strPackedCode;
    std::string m_strSignedSession;
    std::string m_strPendingKey;
    std::string m_strPendingDigest;
    // The request and record being read from the definitions file.
    ZelRequest* m_pCurRequest = nullptr;
    std::unique_ptr<ZelRequest> m_pDuplicate;
    ZelRecord m_curRecord;
};
