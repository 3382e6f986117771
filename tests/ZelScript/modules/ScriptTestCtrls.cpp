// Control types the script API treats by class: a grid that counts its updates (UPDATES) and
// lists the codes dropped on its form (DROPS), and an order button whose check (set
// CHECKANDSETVAL) writes the ANSWER the test gave, if any, as its RESULT_CHECKANDSETVAL.
#include "ZelCommon/QtText.h"
#include "ZelCtrls/ControlFactory.h"
#include "ZelCtrls/ZelControl.h"

#include <QLabel>

namespace {
class CProbeCtrl : public CZelControl {
public:
    explicit CProbeCtrl(const char* className) {
        m_strClassName = className;
        AddProperty(m_mapProperty, PT_STRING, "UPDATES", &CProbeCtrl::getUpdates, &CProbeCtrl::setUpdates, 0);
    }
    bool CreateControl(int id, QWidget* parent) override { return AttachWindow(new QLabel, id, parent); }
    bool IsWindowless() const override { return false; }
    void InitControl(const CXMLNode&) override {}
    void Update() override { ++m_nUpdates; }

    std::string getUpdates(const std::string&) const { return std::to_string(m_nUpdates); }
    void setUpdates(const std::string&, const std::string& value) { m_nUpdates = std::stoi(value); }

private:
    int m_nUpdates = 0;
};

class CGridProbe : public CProbeCtrl {
public:
    CGridProbe() : CProbeCtrl("ZelGridCtrl") {
        AddProperty(m_mapProperty, PT_STRING, "DROPS", &CGridProbe::getDrops, &CGridProbe::setDrops, 0);
    }
    // The form hands every drop to its grids.
    void SetDropDataEx(CDndData& data) override { m_strDrops += data.m_strData1 + ";"; }
    std::string getDrops(const std::string&) const { return m_strDrops; }
    void setDrops(const std::string&, const std::string& value) { m_strDrops = value; }

private:
    std::string m_strDrops;
};

class COrderButtonProbe : public CProbeCtrl {
public:
    COrderButtonProbe() : CProbeCtrl("ZelOrderButtonProbe") {
        AddProperty(m_mapProperty, PT_STRING, "ANSWER", &COrderButtonProbe::getAnswer,
                    &COrderButtonProbe::setAnswer, 0);
        AddProperty(m_mapProperty, PT_STRING, "CHECKANDSETVAL", &COrderButtonProbe::getChecks,
                    &COrderButtonProbe::check, 0);
        AddProperty(m_mapProperty, PT_STRING, "RESULT_CHECKANDSETVAL", &COrderButtonProbe::getResult,
                    &COrderButtonProbe::setResult, 0);
    }
    std::string getAnswer(const std::string&) const { return m_strAnswer; }
    void setAnswer(const std::string&, const std::string& value) { m_strAnswer = value; }
    std::string getChecks(const std::string&) const { return std::to_string(m_nChecks); }
    void check(const std::string&, const std::string&) {
        ++m_nChecks;
        if (!m_strAnswer.empty()) m_strResult = m_strAnswer;
    }
    std::string getResult(const std::string&) const { return m_strResult; }
    void setResult(const std::string&, const std::string& value) { m_strResult = value; }

private:
    std::string m_strAnswer;
    std::string m_strResult;
    int m_nChecks = 0;
};
} // namespace

ZEL_CONTROL_FACTORY(ZelGridCtrl, CGridProbe)
ZEL_CONTROL_FACTORY(ZelOrderButtonProbe, COrderButtonProbe)
