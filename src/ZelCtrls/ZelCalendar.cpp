#include "ZelCalendar.h"

#include "CtrlClock.h"
#include "CtrlFactories.h"
#include "IZelForm.h"
#include "IZelFormVar.h"

#include <QCalendarWidget>
#include <QTextCharFormat>

#include <cstdio>

namespace {
QCalendarWidget* CalendarOf(const QPointer<QWidget>& window) {
    return static_cast<QCalendarWidget*>(window.data());
}
} // namespace

CDefaultMap& CZelCalendar::ClassDefaults() {
    static CDefaultMap defaults;
    return defaults;
}

CZelCalendar::CZelCalendar() {
    m_strClassName = "ZelCalendar";
    using C = CZelCalendar;
    CPropertyMap& map = m_mapProperty;
    AddProperty(map, PT_FORMVAR, "FORMVAR", &C::getFormVar, &C::setFormVar);
    AddProperty(map, PT_BOOL, "NOTODAY", &C::getNoToday, &C::setNoToday, AS_REDRAW);
    AddProperty(map, PT_BOOL, "NOTODAYCIRCLE", &C::getNoTodayCircle, &C::setNoTodayCircle, AS_REDRAW);
    AddProperty(map, PT_BOOL, "MULTISELECT", &C::getMultiSelect, &C::setMultiSelect);
    AddProperty(map, PT_BOOL, "SHOWWEEKNUMBER", &C::getShowWeekNumber, &C::setShowWeekNumber, AS_REDRAW);
    AddProperty(map, PT_BOOL, "CLIENTEDGE", &C::getClientEdge, &C::setClientEdge, AS_REDRAW);
    AddProperty(map, PT_BOOL, "STATICEDGE", &C::getStaticEdge, &C::setStaticEdge, AS_REDRAW);
    AddEvent(m_mapEvent, "CLICK", "", "(strData)");
    SetDefaultValue(ClassDefaults());
}

void CZelCalendar::InitControl(const CXMLNode& node) {
    LoadDefaultValue(node, ClassDefaults());
}

bool CZelCalendar::CreateControl(int id, QWidget* parent) {
    auto* calendar = new QCalendarWidget;
    calendar->setSelectedDate(CCtrlClock::Now().date());
    QObject::connect(calendar, &QCalendarWidget::selectionChanged, calendar,
                     [this, calendar] { OnSelChange(calendar->selectedDate()); });
    AttachWindow(calendar, id, parent);
    // The calendar is always made visible and enabled, whatever SHOW and ENABLE say.
    calendar->setEnabled(true);
    calendar->setFocusPolicy(Qt::StrongFocus);
    calendar->setVisible(true);
    ApplyStyles();
    Update();
    return true;
}

void CZelCalendar::ApplyStyles() {
    QCalendarWidget* calendar = CalendarOf(m_pWnd);
    if (!calendar) return;
    calendar->setVerticalHeaderFormat(m_bShowWeekNumber ? QCalendarWidget::ISOWeekNumbers
                                                        : QCalendarWidget::NoVerticalHeader);
    // Today is marked in red unless the form turns the mark off.
    QTextCharFormat today;
    if (!m_bNoTodayCircle) {
        today.setForeground(Qt::red);
        today.setFontWeight(QFont::Bold);
    }
    calendar->setDateTextFormat({}, {});
    calendar->setDateTextFormat(CCtrlClock::Now().date(), today);
}

std::string CZelCalendar::SelectionStamp(const QDate& date) {
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%04d%02d%02d%d%02d%02d%02d%04d", date.year(), date.month(),
                  date.day(), date.dayOfWeek() % 7, 0, 0, 0, 0);
    return stamp;
}

void CZelCalendar::OnSelChange(const QDate& date) {
    m_strDate = SelectionStamp(date);
    UpdateFormVar();
    FireEvent("CLICK", m_strDate);
}

// Today's date goes into the variable; the variable itself is not read.
void CZelCalendar::Update() {
    if (!m_pFormVar) return;
    const QDate today = CCtrlClock::Now().date();
    char text[16];
    std::snprintf(text, sizeof text, "%.4d%.2d%.2d", today.year(), today.month(), today.day());
    m_strDate = text;
    UpdateFormVar();
}

void CZelCalendar::UpdateFormVar() {
    if (m_pFormVar) m_pFormVar->SetStr(m_strDate.substr(0, 8), 0);
}

void CZelCalendar::DeleteFormVar(const std::string& formVarName) {
    if (m_pFormVar && m_pFormVar->GetFullName() == formVarName) m_pFormVar = nullptr;
}

// ---- properties ----

std::string CZelCalendar::getFormVar(const std::string&) const {
    return m_pFormVar ? m_pFormVar->GetFullName() : std::string();
}
void CZelCalendar::setFormVar(const std::string&, const std::string& formVar) {
    m_pFormVar = m_pForm ? m_pForm->GetFormVar(formVar.c_str()) : nullptr;
}
int CZelCalendar::getNoToday(const std::string&) const {
    return m_bNoToday;
}
void CZelCalendar::setNoToday(const std::string&, int value) {
    m_bNoToday = value;
}
int CZelCalendar::getNoTodayCircle(const std::string&) const {
    return m_bNoTodayCircle;
}
void CZelCalendar::setNoTodayCircle(const std::string&, int value) {
    m_bNoTodayCircle = value;
    ApplyStyles();
}
int CZelCalendar::getMultiSelect(const std::string&) const {
    return m_bMultiSelect;
}
void CZelCalendar::setMultiSelect(const std::string&, int value) {
    m_bMultiSelect = value;
}
int CZelCalendar::getShowWeekNumber(const std::string&) const {
    return m_bShowWeekNumber;
}
void CZelCalendar::setShowWeekNumber(const std::string&, int value) {
    m_bShowWeekNumber = value;
    ApplyStyles();
}
int CZelCalendar::getClientEdge(const std::string&) const {
    return m_bClientEdge;
}
void CZelCalendar::setClientEdge(const std::string&, int value) {
    m_bClientEdge = value;
}
int CZelCalendar::getStaticEdge(const std::string&) const {
    return m_bStaticEdge;
}
void CZelCalendar::setStaticEdge(const std::string&, int value) {
    m_bStaticEdge = value;
}

ZEL_CTRLS_FACTORY(ZelCalendar, CZelCalendar)
