#pragma once
// What the four option calculator controls share: no window, inputs and outputs bound by
// property name to form variables of the same screen, the box that names the first missing
// binding of a method, and the design label drawn only while the screen is designed.

#include "ZelCtrls/ZelControl.h"

#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>

class IZelFormVar;

class CZelOptionCtrlFrame : public CZelControl {
public:
    bool CreateControl(int id, QWidget* parent) override;
    void InitControl(const CXMLNode& node) override;
    void Update() override {}
    bool IsWindowless() const override { return true; }
    void OnDraw(QPainter* painter) override;

    // The form-variable properties: the bound variable's full name, or "" when unbound.
    std::string getFormVarProp(const std::string& name) const;
    // A name the form knows binds (replacing an earlier binding); an unknown one keeps the
    // earlier binding; "" unbinds.
    void setFormVarProp(const std::string& name, const std::string& value);

protected:
    CZelOptionCtrlFrame(const char* className, const char* designLabel, CDefaultMap& classDefaults);

    // Registers form-variable properties in the order given.
    void AddFormVarProperties(std::initializer_list<const char*> names);

    struct SBinding {
        const char* name;
        IZelFormVar** var;
        bool required = true;
    };
    // Looks the bindings up in order. At the first missing required one the box
    // "[NAME] formvar not exist!" is shown and the answer is false; optional ones may stay null.
    bool Bind(std::initializer_list<SBinding> bindings) const;
    // One binding looked up just before it is written; false after the box when missing.
    bool Bind(const char* name, IZelFormVar*& var) const;
    IZelFormVar* Bound(const std::string& name) const;

    // Days per year: OLI_DT when bound, else 360.
    static int DayBase(IZelFormVar* dt);
    // A double truncated toward zero into a 32-bit integer, clamped (NaN gives 0).
    static int32_t TruncToLong(double value);
    // A wider integer result kept to 32 bits the way the screens' integer arithmetic wraps.
    static int32_t WrapLong(int64_t value) { return static_cast<int32_t>(static_cast<uint32_t>(value)); }

    bool m_bWhiteLabel = false; // the label's rectangle is filled white

private:
    CDefaultMap& m_classDefaults;
    std::string m_strDesignLabel;
    std::map<std::string, IZelFormVar*> m_mapFormVar;
};
