#include "ZelSpinButton.h"

#include "../CtrlFactories.h"
#include "IZelForm.h"
#include "UpDownWnd.h"
#include "ZelCommon/text/QtText.h"
#include "ZelCommon/format/TextNumber.h"
#include "ZelCtrls/base/ControlFault.h"
#include "ZelEdit.h"

#include <QLineEdit>

#include <algorithm>
#include <climits>
#include <cmath>
#include <strings.h>
#include <vector>

ZEL_CTRLS_FACTORY(ZelSpinButton, CZelSpinButton)

namespace {

// A bound of the integer range: the whole 32-bit range is used.
int ToInt(double value) {
    if (!(value == value)) return 0;
    return static_cast<int>(std::clamp(value, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
}

std::string Print(const char* format, int decimal, double value) {
    const int length = zel::CLocaleSnprintf(nullptr, 0, format, decimal, value);
    if (length <= 0) return {};
    std::vector<char> buffer(static_cast<size_t>(length) + 1);
    zel::CLocaleSnprintf(buffer.data(), buffer.size(), format, decimal, value);
    return buffer.data();
}

void TrimZeros(std::string& number) {
    if (number.find('.') == std::string::npos) return;
    number.erase(number.find_last_not_of('0') + 1);
    if (!number.empty() && number.back() == '.') number.pop_back();
}

} // namespace

CDefaultMap& CZelSpinButton::ClassDefaults() {
    static CDefaultMap defaults;
    return defaults;
}

CZelSpinButton::CZelSpinButton() {
    m_strClassName = "ZelSpinButton";
    CPropertyMap& map = m_mapProperty;
    AddProperty(map, PT_DOUBLE, "MAX", &CZelSpinButton::getMax, &CZelSpinButton::setMax);
    AddProperty(map, PT_DOUBLE, "MIN", &CZelSpinButton::getMin, &CZelSpinButton::setMin);
    AddProperty(map, PT_DOUBLE, "DELTA", &CZelSpinButton::getDelta, &CZelSpinButton::setDelta);
    AddProperty(map, PT_CHOICE, "ORIENTATION", &CZelSpinButton::getOrientation,
                &CZelSpinButton::setOrientation, AS_RECREATE, "Vertical\nHorizontal");
    AddProperty(map, PT_CHOICE, "ALIGN", &CZelSpinButton::getAlign, &CZelSpinButton::setAlign, AS_NONE,
                "Right\nLeft");
    AddProperty(map, PT_BOOL, "WRAP", &CZelSpinButton::getWrap, &CZelSpinButton::setWrap);
    AddProperty(map, PT_BOOL, "AUTOBUDDY", &CZelSpinButton::getAutoBuddy, &CZelSpinButton::setAutoBuddy,
                AS_RECREATE);
    AddProperty(map, PT_BOOL, "THOUSAND", &CZelSpinButton::getThousand, &CZelSpinButton::setThousand);
    AddProperty(map, PT_BOOL, "ARROWKEY", &CZelSpinButton::getArrowKey, &CZelSpinButton::setArrowKey);
    AddProperty(map, PT_BOOL, "BUDDYINT", &CZelSpinButton::getBuddyInt, &CZelSpinButton::setBuddyInt,
                AS_RECREATE);
    AddProperty(map, PT_INT, "DECIMAL", &CZelSpinButton::getDecimal, &CZelSpinButton::setDecimal);
    AddProperty(map, PT_BOOL, "TRIMRZERO", &CZelSpinButton::getTrimRZero, &CZelSpinButton::setTrimRZero);
    AddProperty(map, PT_DOUBLE, "POS", &CZelSpinButton::ReadBuddyValue, &CZelSpinButton::setPos);
    AddProperty(map, PT_STRING, "BUDDY_CTRL", &CZelSpinButton::getBuddyCtrl, &CZelSpinButton::setBuddyCtrl,
                AS_REDRAW);

    AddEvent(m_mapEvent, "CLICK", "", "(strDelta)");

    SetDefaultValue(ClassDefaults());
}

CZelSpinButton::~CZelSpinButton() {
    // The window calls back into this object; it goes first.
    delete m_pWnd.data();
}

void CZelSpinButton::InitControl(const CXMLNode& node) {
    LoadDefaultValue(node, ClassDefaults());
}

// ---- value text ----

std::string CZelSpinButton::FormatValue(double value, int decimal, bool trimZeros) {
    if (decimal < 0) return Print("%.*g", 6, value);
    const bool exponent = Print("%.*g", 6, value).find('e') != std::string::npos;
    std::string text = Print(exponent ? "%.*e" : "%.*f", decimal, value);
    if (!trimZeros) return text;
    if (!exponent) {
        TrimZeros(text);
        return text;
    }
    const size_t e = text.find('e');
    std::string mantissa = text.substr(0, e);
    TrimZeros(mantissa);
    return mantissa + text.substr(e);
}

double CZelSpinButton::StepValue(double value, int delta, double step, double min, double max, bool wrap) {
    value += delta * step;
    const double bound = delta < 0 ? min : max;
    const double tolerance = std::max(1e-9, std::fabs(std::max(value, bound)) * 1e-9);
    if (delta < 0 && min - value > tolerance) return wrap ? max : min;
    if (delta >= 0 && value - max > tolerance) return wrap ? min : max;
    return value;
}

// ---- the buddy ----

CZelEdit* CZelSpinButton::FindBuddy() const {
    if (!m_pForm || m_strBuddyCtrl.empty()) return nullptr;
    // Only an edit box can be a buddy; a control of another kind is left alone.
    return dynamic_cast<CZelEdit*>(m_pForm->GetControl(m_strBuddyCtrl.c_str()));
}

bool CZelSpinButton::FollowsBuddy(const std::string& name) const {
    return m_bAutoBuddy && strcasecmp(m_strBuddyCtrl.c_str(), name.c_str()) == 0;
}

std::string CZelSpinButton::BuddyText() const {
    auto* updown = static_cast<CUpDownWnd*>(m_pWnd.data());
    if (updown && updown->Buddy()) return zel::FromQString(updown->Buddy()->text());
    const CZelEdit* buddy = FindBuddy();
    return buddy && buddy->GetHwnd() ? buddy->GetWindowText() : std::string();
}

double CZelSpinButton::ReadBuddyValue(const std::string&) const {
    std::string text = BuddyText();
    // An amount field shows thousands separators; they are no end of the number.
    std::erase(text, ',');
    return zel::TextToDouble(text);
}

void CZelSpinButton::WriteBuddyValue(double value) {
    const std::string text = FormatValue(value, m_nDecimal, m_bTrimRZero != 0);
    auto* updown = static_cast<CUpDownWnd*>(m_pWnd.data());
    if (updown && updown->Buddy()) {
        updown->Buddy()->setText(zel::ToQString(text));
        return;
    }
    if (CZelEdit* buddy = FindBuddy()) buddy->SetWindowText(text);
}

int CZelSpinButton::ScaledPosition(double value) const {
    if (value < m_dMin) return 0;
    if (value > m_dMax) return m_nStepCount;
    return ToInt((value - m_dMin) / (m_dMax - m_dMin) * m_nStepCount + 0.5);
}

void CZelSpinButton::setPos(const std::string&, double value) {
    auto* updown = static_cast<CUpDownWnd*>(m_pWnd.data());
    if (!updown) return;
    WriteBuddyValue(value);
    if (m_bBuddyInt)
        updown->SetPos(ToInt(value));
    else if (m_dMax != m_dMin)
        updown->SetPos(ScaledPosition(value));
}

// ---- window ----

bool CZelSpinButton::CreateControl(int id, QWidget* parent) {
    delete m_pWnd.data();
    CUpDownWnd::Style style;
    style.horizontal = m_nOrientation == 1;
    style.alignLeft = m_nAlign == 1;
    style.wrap = m_bWrap != 0;
    style.thousands = m_bThousand != 0;
    style.arrowKeys = m_bArrowKey != 0;
    style.buddyInt = m_bBuddyInt != 0;
    auto* updown = new CUpDownWnd(style);
    updown->onDelta = [this](int delta) { OnDelta(delta); };
    if (!AttachWindow(updown, id, parent)) return false;

    if (m_bBuddyInt) {
        // Rounded down after a small lift, so that 4.9999999999 is 5 and -5 stays -5.
        const int lower = ToInt(std::floor(m_dMin + 1e-9));
        updown->SetRange(lower, ToInt(std::floor(m_dMax + 1e-9)));
        updown->SetPos(lower);
    } else {
        if (m_dDelta != 0) {
            const double steps = std::fabs((m_dMax - m_dMin) / m_dDelta);
            m_nStepCount = steps > INT_MAX ? INT_MAX : static_cast<int>(steps);
            updown->SetRange(0, m_nStepCount);
            if (m_dMax != m_dMin) updown->SetPos(ScaledPosition(ReadBuddyValue("POS")));
        }
        // An empty buddy starts at MIN; a value the form designed into it (a default price or
        // quantity) stays.
        if (BuddyText().empty()) setPos("POS", m_dMin);
    }

    IZelControl* named =
        m_pForm && !m_strBuddyCtrl.empty() ? m_pForm->GetControl(m_strBuddyCtrl.c_str()) : nullptr;
    CZelEdit* buddy = dynamic_cast<CZelEdit*>(named);
    if (buddy) {
        if (m_bAutoBuddy) {
            if (!buddy->GetHwnd()) {
                buddy->ReposWindow();
                return true;
            }
            buddy->setSpinCtrl("SPIN_CTRL", m_strName);
        } else {
            buddy->setSpinCtrl("SPIN_CTRL", "");
        }
        buddy->ReposWindow();
    } else if (!named && m_bAutoBuddy) {
        NoteControlFault(m_pForm, "ZelSpinButton Buddy : Can't Find Buddy Target.");
        m_bAutoBuddy = 0;
    }
    return true;
}

void CZelSpinButton::AfterOpen() {
    if (!m_pForm || !m_pForm->IsRunMode() || m_strBuddyCtrl.empty()) return;
    IZelControl* buddy = m_pForm->GetControl(m_strBuddyCtrl.c_str());
    if (buddy && buddy->GetHwnd()) ReposWindow();
}

void CZelSpinButton::ReposWindow() {
    CZelControl::ReposWindow();
    if (m_bAutoBuddy) {
        AttachToBuddy();
        return;
    }
    auto* updown = static_cast<CUpDownWnd*>(m_pWnd.data());
    if (updown && updown->Buddy()) Redraw();
}

void CZelSpinButton::AttachToBuddy() {
    CZelEdit* buddy = FindBuddy();
    if (!buddy) {
        m_bAutoBuddy = 0;
        return;
    }
    QWidget* buddyWnd = buddy->GetHwnd();
    if (!buddyWnd) return;
    const CRect area = buddy->getRect("RECT");
    buddyWnd->setGeometry(area.left, area.top, area.Width(), area.Height());
    if (auto* updown = static_cast<CUpDownWnd*>(m_pWnd.data())) {
        updown->SetBuddy(nullptr);
        // A square beside the buddy; docking then takes the buddy's side. The buddy's text,
        // an entered price or quantity, stays as it is.
        CRect square;
        square.top = area.top;
        square.bottom = area.bottom;
        square.left = area.right + 5;
        square.right = square.left + area.Height();
        ChangeRect(square);
        updown->setGeometry(square.left, square.top, square.Width(), square.Height());
        updown->SetBuddy(qobject_cast<QLineEdit*>(buddyWnd));
    }
    Redraw();
    buddy->Redraw();
}

void CZelSpinButton::OnDelta(int delta) {
    FireEvent("CLICK", std::to_string(delta));
    if (m_bBuddyInt) return;
    auto* updown = static_cast<CUpDownWnd*>(m_pWnd.data());
    const bool wrap = updown && updown->Wraps();
    WriteBuddyValue(StepValue(ReadBuddyValue("POS"), delta, m_dDelta, m_dMin, m_dMax, wrap));
}

int CZelSpinButton::RangeLower() const {
    auto* updown = static_cast<CUpDownWnd*>(m_pWnd.data());
    return updown ? updown->Lower() : 0;
}
int CZelSpinButton::RangeUpper() const {
    auto* updown = static_cast<CUpDownWnd*>(m_pWnd.data());
    return updown ? updown->Upper() : 0;
}
int CZelSpinButton::Position() const {
    auto* updown = static_cast<CUpDownWnd*>(m_pWnd.data());
    return updown ? updown->Pos() : 0;
}

// ---- properties ----

double CZelSpinButton::getMin(const std::string&) const {
    return m_dMin;
}
void CZelSpinButton::setMin(const std::string&, double min) {
    m_dMin = min;
}
double CZelSpinButton::getMax(const std::string&) const {
    return m_dMax;
}
void CZelSpinButton::setMax(const std::string&, double max) {
    m_dMax = max;
}
double CZelSpinButton::getDelta(const std::string&) const {
    return m_dDelta;
}
void CZelSpinButton::setDelta(const std::string&, double delta) {
    m_dDelta = delta;
}
int CZelSpinButton::getOrientation(const std::string&) const {
    return m_nOrientation;
}
void CZelSpinButton::setOrientation(const std::string&, int orientation) {
    m_nOrientation = orientation;
}
int CZelSpinButton::getAlign(const std::string&) const {
    return m_nAlign;
}
void CZelSpinButton::setAlign(const std::string&, int align) {
    m_nAlign = align;
}
int CZelSpinButton::getWrap(const std::string&) const {
    return m_bWrap;
}
void CZelSpinButton::setWrap(const std::string&, int wrap) {
    m_bWrap = wrap;
}
int CZelSpinButton::getAutoBuddy(const std::string&) const {
    return m_bAutoBuddy;
}
void CZelSpinButton::setAutoBuddy(const std::string&, int autoBuddy) {
    m_bAutoBuddy = autoBuddy;
}
int CZelSpinButton::getThousand(const std::string&) const {
    return m_bThousand;
}
void CZelSpinButton::setThousand(const std::string&, int thousand) {
    m_bThousand = thousand;
}
int CZelSpinButton::getArrowKey(const std::string&) const {
    return m_bArrowKey;
}
void CZelSpinButton::setArrowKey(const std::string&, int arrowKey) {
    m_bArrowKey = arrowKey;
}
int CZelSpinButton::getBuddyInt(const std::string&) const {
    return m_bBuddyInt;
}
void CZelSpinButton::setBuddyInt(const std::string&, int buddyInt) {
    m_bBuddyInt = buddyInt;
}
int CZelSpinButton::getDecimal(const std::string&) const {
    return m_nDecimal;
}
void CZelSpinButton::setDecimal(const std::string&, int decimal) {
    m_nDecimal = decimal;
}
int CZelSpinButton::getTrimRZero(const std::string&) const {
    return m_bTrimRZero;
}
void CZelSpinButton::setTrimRZero(const std::string&, int trim) {
    m_bTrimRZero = trim;
}
std::string CZelSpinButton::getBuddyCtrl(const std::string&) const {
    return m_strBuddyCtrl;
}
void CZelSpinButton::setBuddyCtrl(const std::string&, const std::string& buddy) {
    m_strBuddyCtrl = buddy;
}
