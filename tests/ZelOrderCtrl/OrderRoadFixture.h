#pragma once
// The order road as the main client drives it: a button on a form holding the "ORDER" request,
// the real form main frame with a logged-in user, and a main window that takes each request the
// frame hands it (copy-data 6), reads its descriptor through the handle that ends the body, and
// answers it the way a test says: not at all, with a result of its own, or from the demo
// broker's order TRs run in this process.

#include "OrderFixture.h"

#include "IZelForm.h"
#include "IZelFormVar.h"
#include "MainProcDouble.h"
#include "RequestInfo.h"
#include "RequestResult.h"
#include "ZelCommon/UtilLib.h"
#include "winmsg/WinMsg.h"

#include <QCoreApplication>

#include <algorithm>
#include <fstream>
#include <functional>

// A request as the main window got it.
struct CSentOrder {
    CRequestInfo info;
    std::string body; // without the descriptor's handle
    uint32_t handle = 0;
};

class CMainWindowDouble : public CMainProcDouble {
public:
    // What the broker answers: the error code, the message and the reply body.
    struct CAnswer {
        int code = 0;
        std::string message;
        std::string body;
    };
    using Answer = std::function<CAnswer(const CSentOrder&)>;

    explicit CMainWindowDouble(IZelMainFrame* frame) : m_frame(frame) {
        m_window = std::make_unique<CMsgWindow>([this](const CMsg& message) -> int64_t {
            if (message.message == zel::WM_COPYDATA && message.copyId == 6) Take(std::string(message.data));
            return 0;
        });
        hwnd = m_window->GetHwnd();
    }
    IZelForm* OpenScreen(const std::string& code, const std::vector<std::string>*, int countCheck) override {
        opened.push_back(code + "/" + std::to_string(countCheck));
        return nullptr;
    }

    std::vector<CSentOrder> sent;
    std::vector<std::string> opened;
    // Null: the request is only recorded and no answer comes (the frame's time-out answers).
    Answer answer;
    // Changes the body after the button packed it, before the broker reads it.
    std::function<void(std::string&)> tamper;

private:
    void Take(const std::string& message) {
        std::string_view body;
        CRequestInfo* info = CRequestInfo::FromMessage(message, body);
        ASSERT_NE(info, nullptr) << "the body does not end with a live descriptor handle";
        CSentOrder order{*info, std::string(body), 0};
        order.handle = zel::wire::GetBE<uint32_t>(reinterpret_cast<const uint8_t*>(message.data()) + body.size());
        if (tamper) tamper(order.body);
        sent.push_back(order);
        m_frame->AddRequestTimeOutList(info);
        if (!answer) return;
        // The answer comes later, as it does from the communications process.
        const CAnswer answered = answer(order);
        QMetaObject::invokeMethod(
            qApp,
            [this, order, answered] {
                CRequestResult result;
                result.m_hTargetWnd = order.info.m_hReplyWnd;
                result.m_strRequestKey = order.info.m_strTrCode;
                result.m_nSequence = order.info.m_nSequence;
                result.m_nMsgCode = answered.code;
                result.m_strMsg = answered.message;
                result.m_pData = reinterpret_cast<const uint8_t*>(answered.body.data());
                result.m_nDataLen = static_cast<int>(answered.body.size());
                m_frame->ReceiveResult(result);
            },
            Qt::QueuedConnection);
    }

    IZelMainFrame* m_frame;
    std::unique_ptr<CMsgWindow> m_window;
};

class OrderRoadTest : public OrderTest {
protected:
    void SetUp() override {
        OrderTest::SetUp();
        // Orders are signed through the certificate library.
        std::filesystem::create_symlink(std::string(ZEL_BINARY_DIR) + "/Bin/libZelCA.so",
                                        m_root.path() / "Bin" / "libZelCA.so");
        m_main = std::make_unique<CMainWindowDouble>(m_frame);
        m_frame->SetMainWindow(m_main.get());
        m_user.m_strUserID = m_user.m_strLoginUserID = "DEMO01";
        m_user.m_nLoginKind = 1;
        m_user.m_strUserCode = "999";
        m_user.m_strCAFlag = "N";
        AddAccount("A123456789", "0012345");
    }
    void TearDown() override {
        m_button.reset();
        OrderTest::TearDown();
        m_main.reset();
    }

    void AddAccount(const std::string& owner, const std::string& number) {
        ZelAccInfo info;
        info[ZelAccInfo::PersonID] = owner;
        info[ZelAccInfo::Market] = "S";
        info[ZelAccInfo::BrokerID] = "9A95   ";
        info[ZelAccInfo::AccntNum] = number;
        info[ZelAccInfo::FlagB] = "Y";
        m_user.m_arrAccInfo.push_back(info);
    }

    // The order screen's form and a button on it bound to the ORDER variables of its names.
    // The order-kind variables are bound and filled in too, except those of `unbound`.
    CZelOrderBtn& Button(const std::vector<std::string>& bound, const std::string& market = "S",
                         const std::vector<std::string>& unbound = {}) {
        return MakeButton<CZelOrderBtn>(bound, market, unbound);
    }
    // The same for a button of the given class on a form of m_request.
    template <class TButton>
    TButton& MakeButton(const std::vector<std::string>& bound, const std::string& market,
                        const std::vector<std::string>& unbound) {
        LoadForm("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<FORM NAME=\"Ord\" CODE=\"2101\"><REQUEST><ITEM CODE=\"" +
                 m_request + "\"/></REQUEST></FORM>\n");
        auto owned = std::make_unique<TButton>();
        TButton& button = *owned;
        m_button = std::move(owned);
        m_button->SetForm(m_form.get());
        EXPECT_TRUE(m_button->CreateControl(900, m_host.get()));
        for (const std::string& name : bound)
            EXPECT_TRUE(m_button->SetPropA(name, m_request + "." + name)) << name;
        // What kind of order it is, as an order screen always fills it in: a board-lot buy at a
        // limit, unless the test binds a variable itself.
        std::vector<std::pair<std::string, std::string>> kind = {
            {"ORDSEC_IN", "01"}, {"MARKET_IN", "S"}, {"ORDTYPE_IN", "0"}, {"ORDCOND_IN", "0"}, {"PRICETYPE_IN", "L"}};
        if (market == "F" || market == "O")
            kind.insert(kind.end(), {{"FUT_CALLPUT_IN", "N"}, {"FUT_OCTTYPE_IN", "0"}, {"FUT_MTTTYPE_IN", "0"},
                                     {"FUT_COMPOSIT_IN", "00"}});
        for (const auto& [name, value] : kind) {
            if (std::ranges::find(bound, name) != bound.end() || std::ranges::find(unbound, name) != unbound.end())
                continue;
            EXPECT_TRUE(m_button->SetPropA(name, m_request + "." + name)) << name;
            Set(name, std::vector<std::string>(4, value));
        }
        m_button->SetPropA("SPEEDORD", "1");
        // The four events run functions named after them.
        m_button->SetScript(&m_script);
        std::vector<std::string> names;
        for (const auto& [name, event] : m_button->GetEventMap(names))
            event->m_strScript = name;
        m_button->SetMarketLetter(market);
        // Files this bare tree lacks (palettes) are no part of the order.
        m_prompts.prompts.clear();
        return button;
    }
    IZelFormVar& Var(const std::string& name) {
        IZelFormVar* formVar = m_form->GetFormVar((m_request + "." + name).c_str());
        EXPECT_NE(formVar, nullptr) << name;
        return *formVar;
    }
    void Set(const std::string& name, const std::vector<std::string>& values) {
        IZelFormVar& formVar = Var(name);
        formVar.RemoveAll();
        for (size_t i = 0; i < values.size(); ++i)
            formVar.SetStr(values[i], static_cast<int>(i));
    }
    std::vector<std::string> Values(const std::string& name) {
        std::vector<std::string> values;
        IZelFormVar& formVar = Var(name);
        for (int i = 0; i < formVar.GetSize(); ++i)
            values.push_back(formVar.GetStr(i));
        return values;
    }
    // The code tables of the installation.
    void LoadShippedCodes() {
        const auto data = std::filesystem::path(ZEL_SOURCE_DIR) / "installation/Data";
        std::filesystem::copy(data / "Code", m_root.path() / "Data/Code", std::filesystem::copy_options::recursive);
        std::filesystem::copy(data / "ZelCode.xml", m_root.path() / "Data/ZelCode.xml");
        CCodeTable::LoadCodeTable("ZelCode.xml");
    }
    // The form dialogs shown, "<form file>|<caption>|<argument>|...", one a dialog.
    std::vector<std::string> ShownDialogs() const {
        std::vector<std::string> lines;
        std::ifstream log(m_root.path() / "Form" / "Dialogs.log");
        for (std::string line; std::getline(log, line);)
            lines.push_back(line);
        return lines;
    }
    // The same, form file and caption only.
    std::vector<std::string> Dialogs() const {
        std::vector<std::string> lines = ShownDialogs();
        for (std::string& line : lines)
            line.erase(std::min(line.size(), line.find('|', line.find('|') + 1)));
        return lines;
    }
    // Lets queued answers arrive.
    static void Settle() {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }
    std::vector<std::string> Events(const std::string& prefix) const {
        std::vector<std::string> calls;
        for (const std::string& call : m_script.calls)
            if (call.starts_with(prefix)) calls.push_back(call);
        return calls;
    }

    std::unique_ptr<CMainWindowDouble> m_main;
    std::unique_ptr<CZelOrderBase> m_button;
    // The request of the order screen's variables.
    std::string m_request = "ORDER";
};
