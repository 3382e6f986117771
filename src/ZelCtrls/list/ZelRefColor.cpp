#include "ZelRefColor.h"

#include "IZelForm.h"
#include "IZelFormVar.h"
#include "ZelCtrls/base/ControlFault.h"
#include "ZelCommon/system/Prompt.h"
#include "ZelCommon/xml/XMLData.h"
#include "ZelCommon/xml/XMLNode.h"

#include <strings.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>

namespace {

bool EqualsNoCase(const std::string& a, const char* b) {
    return strcasecmp(a.c_str(), b) == 0;
}

// A decimal number as "%d" reads it, saturated to 32 bits.
int ReadDecimal(const std::string& text) {
    errno = 0;
    long value = std::strtol(text.c_str(), nullptr, 10);
    return static_cast<int>(std::clamp<long>(value, INT_MIN, INT_MAX));
}

template <class T> bool Compare(int op, const T& tested, const T& compared) {
    switch (op) {
    case ZelRefColorCond::OP_GT:
        return tested > compared;
    case ZelRefColorCond::OP_LT:
        return tested < compared;
    case ZelRefColorCond::OP_GE:
        return tested >= compared;
    case ZelRefColorCond::OP_LE:
        return tested <= compared;
    case ZelRefColorCond::OP_EQ:
        return tested == compared;
    case ZelRefColorCond::OP_NE:
        return tested != compared;
    default:
        return false;
    }
}

// Rows before the first one read like rows beyond the last: 0 and empty text.
std::int32_t LongAt(IZelFormVar* var, int row) {
    return row < 0 ? 0 : var->GetLong(row);
}
std::string StrAt(IZelFormVar* var, int row) {
    return var && row >= 0 ? var->GetStr(row) : std::string();
}

constexpr struct {
    int code;
    const char* name;
} kOperators[] = {{ZelRefColorCond::OP_GT, "GT"}, {ZelRefColorCond::OP_LT, "LT"},
                  {ZelRefColorCond::OP_GE, "GE"}, {ZelRefColorCond::OP_LE, "LE"},
                  {ZelRefColorCond::OP_EQ, "EQ"}, {ZelRefColorCond::OP_NE, "NE"}};

} // namespace

// ---- one condition ----

const char* ZelRefColorCond::OperatorName(int op) {
    for (const auto& entry : kOperators)
        if (entry.code == op) return entry.name;
    return "";
}

void ZelRefColorCond::SetCondtion(const std::string& op, const std::string& colour) {
    for (const auto& entry : kOperators) {
        if (op != entry.name) continue;
        m_nOperator = entry.code;
        m_color.fromString(colour);
        return;
    }
}

void ZelRefColorCond::Update() {
    if (!m_pBaseVar) return;
    switch (m_nCompType) {
    case COMP_FORMVAR_LONG:
        UpdateFormVarLong();
        break;
    case COMP_FORMVAR_STR:
        UpdateFormVarStr();
        break;
    case COMP_CONST_LONG:
        UpdateConstLong();
        break;
    case COMP_CONST_STR:
        UpdateConstStr();
        break;
    default:
        CPrompt::Show("ZelRefColorCond::Update() - Incorrect compare type");
        break;
    }
}

int ZelRefColorCond::TestCount() const {
    return m_pBaseVar ? std::max(0, m_pBaseVar->GetSize() - std::max(0, m_nBaseStart)) : 0;
}

int ZelRefColorCond::CompareRow(int i) const {
    const long long row = m_bAbsIndex ? m_nCompIndex : static_cast<long long>(m_nCompIndex) + i;
    return row > INT_MAX ? INT_MAX : static_cast<int>(row);
}

void ZelRefColorCond::SetRowColor(int row) {
    // Row i of the colour variable, not row base start + i.
    if (m_pColorVar) m_pColorVar->SetULong(m_color.GetRGBColor(), row);
}

void ZelRefColorCond::UpdateConstLong() {
    const int start = std::max(0, m_nBaseStart);
    for (int i = 0, n = TestCount(); i < n; ++i)
        if (Compare(m_nOperator, static_cast<std::int32_t>(m_pBaseVar->GetULong(start + i)), m_nConst))
            SetRowColor(i);
}

void ZelRefColorCond::UpdateConstStr() {
    const int start = std::max(0, m_nBaseStart);
    for (int i = 0, n = TestCount(); i < n; ++i)
        if (Compare(m_nOperator, m_pBaseVar->GetStr(start + i), m_strConst)) SetRowColor(i);
}

void ZelRefColorCond::UpdateFormVarLong() {
    if (!m_pCompVar) return;
    const int start = std::max(0, m_nBaseStart);
    for (int i = 0, n = TestCount(); i < n; ++i)
        if (Compare(m_nOperator, static_cast<std::int32_t>(m_pBaseVar->GetULong(start + i)),
                    LongAt(m_pCompVar, CompareRow(i))))
            SetRowColor(i);
}

void ZelRefColorCond::UpdateFormVarStr() {
    const int start = std::max(0, m_nBaseStart);
    for (int i = 0, n = TestCount(); i < n; ++i)
        if (Compare(m_nOperator, m_pBaseVar->GetStr(start + i), StrAt(m_pCompVar, CompareRow(i))))
            SetRowColor(i);
}

// ---- the rule ----

ZelRefColor::ZelRefColor() : m_defaultColor(2L) {}
ZelRefColor::~ZelRefColor() = default;

void ZelRefColor::ReadData(const CXMLNode& formVar) {
    for (const CXMLNode& child : formVar.ChildElements()) {
        if (!EqualsNoCase(child.GetName(), "COND")) continue;
        auto condition = std::make_unique<ZelRefColorCond>();
        for (const auto& [name, value] : child.GetAttrs())
            if (EqualsNoCase(name, "TYPE")) condition->m_nCompType = ReadDecimal(value);
        condition->m_pColorVar = m_pColorVar;
        m_arrCond.push_back(std::move(condition));
        ProcessCondition(child, *m_arrCond.back());
    }
}

void ZelRefColor::ProcessCondition(const CXMLNode& cond, ZelRefColorCond& condition) {
    for (const CXMLNode& child : cond.ChildElements()) {
        const std::string name = child.GetName();
        const std::string text = child.GetText();
        if (EqualsNoCase(name, "BASEFORMVAR")) {
            condition.m_pBaseVar = m_pForm ? m_pForm->GetFormVar(text.c_str()) : nullptr;
            if (!condition.m_pBaseVar) NoteControlFault(m_pForm, text + ": Can not find");
            for (const auto& [attribute, value] : child.GetAttrs())
                // A start row before the first row would test rows that do not exist.
                if (EqualsNoCase(attribute, "RIDX")) condition.m_nBaseStart = std::max(0, ReadDecimal(value));
        } else if (EqualsNoCase(name, "COMPFORMVAR")) {
            condition.m_pCompVar = m_pForm ? m_pForm->GetFormVar(text.c_str()) : nullptr;
            for (const auto& [attribute, value] : child.GetAttrs()) {
                if (EqualsNoCase(attribute, "RIDX")) {
                    condition.m_bAbsIndex = false;
                    condition.m_nCompIndex = ReadDecimal(value);
                } else if (EqualsNoCase(attribute, "AIDX")) {
                    condition.m_bAbsIndex = true;
                    condition.m_nCompIndex = ReadDecimal(value);
                }
            }
        } else if (EqualsNoCase(name, "COMP")) {
            std::string op;
            for (const auto& [attribute, value] : child.GetAttrs())
                if (EqualsNoCase(attribute, "TYPE")) op = value;
            condition.SetCondtion(op, text);
        } else if (EqualsNoCase(name, "COMPCONST")) {
            std::string type;
            for (const auto& [attribute, value] : child.GetAttrs())
                if (EqualsNoCase(attribute, "TYPE")) type = value;
            if (EqualsNoCase(type, "LONG"))
                condition.m_nConst = ReadDecimal(text);
            else
                condition.m_strConst = text;
        }
    }
}

void ZelRefColor::WriteData(std::ostream& file, int depth) const {
    CXMLData::WriteHeader(file, depth + 1, 1, "FORMVAR",
                          {{"NAME", m_pColorVar ? m_pColorVar->GetName() : std::string()},
                           {"DEFAULT", m_defaultColor.toString()}});
    for (const auto& condition : m_arrCond) {
        CXMLData::WriteHeader(file, depth + 2, 1, "COND", {{"TYPE", std::to_string(condition->m_nCompType)}});
        if (condition->m_pBaseVar) {
            const int level = depth + 3;
            auto element = [&](const char* tag, const char* attribute, const std::string& value,
                               const std::string& text) {
                CXMLData::WriteAttrHeader(file, level, tag, attribute, value, false);
                CXMLData::WriteString(file, CXMLData::Escape(text));
                CXMLData::WriteNodeEnd(file, 0, tag);
            };
            element("BASEFORMVAR", "RIDX", std::to_string(condition->m_nBaseStart),
                    condition->m_pBaseVar->GetFullName());
            if (condition->m_nCompType == ZelRefColorCond::COMP_CONST_LONG)
                element("COMPCONST", "TYPE", "LONG", std::to_string(condition->m_nConst));
            else if (condition->m_nCompType == ZelRefColorCond::COMP_CONST_STR)
                element("COMPCONST", "TYPE", "STRING", condition->m_strConst);
            else if (condition->m_pCompVar)
                element("COMPFORMVAR", condition->m_bAbsIndex ? "AIDX" : "RIDX",
                        std::to_string(condition->m_nCompIndex), condition->m_pCompVar->GetFullName());
            const std::string op = ZelRefColorCond::OperatorName(condition->m_nOperator);
            if (!op.empty()) element("COMP", "TYPE", op, condition->m_color.toString());
        }
        CXMLData::WriteNodeEnd(file, depth + 2, "COND");
    }
    CXMLData::WriteNodeEnd(file, depth + 1, "FORMVAR");
}

void ZelRefColor::Update() {
    Evaluate(true);
}

void ZelRefColor::RealTimeUpdate() {
    // Unlike a full update the variable is not emptied, but every row starts again from the
    // default colour, so a row whose condition stopped holding loses the condition's colour.
    Evaluate(false);
}

void ZelRefColor::Evaluate(bool emptyFirst) {
    if (!m_pColorVar) return;
    // The colour variable is shared by all conditions and ends sized to the last one's base.
    IZelFormVar* lastBase = nullptr;
    for (const auto& condition : m_arrCond)
        if (condition->m_pBaseVar) lastBase = condition->m_pBaseVar;
    if (lastBase) {
        if (emptyFirst) m_pColorVar->RemoveAll();
        const int rows = lastBase->GetSize();
        m_pColorVar->SetSize(rows);
        const auto colour = static_cast<std::int32_t>(m_defaultColor.GetRGBColor());
        for (int row = 0; row < rows; ++row)
            m_pColorVar->SetLong(colour, row);
    }
    // Last to first: the first condition in the file that holds has the last word.
    for (auto it = m_arrCond.rbegin(); it != m_arrCond.rend(); ++it)
        if ((*it)->m_pBaseVar) (*it)->Update();
}
