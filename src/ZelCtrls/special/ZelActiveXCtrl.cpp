#include "ZelActiveXCtrl.h"

#include "ZelCtrls/CtrlFactories.h"
#include "ZelCtrls/base/ControlFault.h"

#include <QFrame>

#include <cstdlib>

namespace {

// The plain host window: bordered, in the button-face colour.
class CActiveXWnd : public QFrame {
public:
    CActiveXWnd() {
        setObjectName(QStringLiteral("ZelActiveX"));
        setFrameStyle(QFrame::Box | QFrame::Plain);
        setLineWidth(1);
        setBackgroundRole(QPalette::Button);
        setAutoFillBackground(true);
        setFocusPolicy(Qt::StrongFocus);
    }
};

} // namespace

CDefaultMap& CZelActiveXCtrl::ClassDefaults() {
    static CDefaultMap defaults;
    return defaults;
}

CZelActiveXCtrl::CZelActiveXCtrl() {
    m_strClassName = "ZelActiveXCtrl";
    AddProperty(m_mapProperty, PT_STRING, "PROGID", &CZelActiveXCtrl::getProgID, &CZelActiveXCtrl::setProgID,
                AS_RECREATE);
    AddProperty(m_mapProperty, PT_METHOD, "METHOD.STR", nullptr, &CZelActiveXCtrl::MethodStr, AS_NONE, "");
    SetDefaultValue(ClassDefaults());
}

void CZelActiveXCtrl::InitControl(const CXMLNode& node) {
    LoadDefaultValue(node, ClassDefaults());
}

bool CZelActiveXCtrl::CreateControl(int id, QWidget* parent) {
    // No ActiveX control can be made here, so a PROGID is always one that fails.
    if (!m_strProgID.empty()) NoteControlFault(m_pForm, "Can not create active control " + m_strProgID);
    return AttachWindow(new CActiveXWnd, id, parent);
}

std::string CZelActiveXCtrl::getProgID(const std::string&) const {
    return m_strProgID;
}

void CZelActiveXCtrl::setProgID(const std::string&, const std::string& progId) {
    m_strProgID = progId;
}

int CZelActiveXCtrl::GetDispatchId(const std::string& name) {
    const size_t open = name.find('[');
    const size_t close = open == std::string::npos ? std::string::npos : name.find(']', open);
    if (close == std::string::npos) return -1;
    const std::string digits = name.substr(open + 1, close - open - 1);
    char* end = nullptr;
    const unsigned long value = std::strtoul(digits.c_str(), &end, 16);
    return end == digits.c_str() ? -1 : static_cast<int>(value);
}

void CZelActiveXCtrl::MethodStr(const std::string&, const std::string&) {
    // The call goes to the hosted control's dispatch id (GetDispatchId of the name); the plain
    // window hosts none, so it is ignored.
}

ZEL_CTRLS_FACTORY(ZelActiveXCtrl, CZelActiveXCtrl)
