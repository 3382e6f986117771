#include "GroupButton.h"

#include "ACListWnd.h"
#include "CodeBox.h"
#include "SmallButton.h"
#include "ZelCode/ZelCodeHistory.h"
#include "ZelCodeComboCtrl.h"

#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QTimer>

CGroupButton::CGroupButton(QWidget* parent) : QAbstractButton(parent), m_pTimer(new QTimer(this)) {
    setText("G");
    connect(this, &QAbstractButton::clicked, this, [this] { ShowGroupMenu(); });
    connect(m_pTimer, &QTimer::timeout, this, [this] { OnTimer(); });
}

CGroupButton::~CGroupButton() {
    m_pTimer->stop();
}

bool CGroupButton::Rotating() const {
    return m_pTimer->isActive();
}

void CGroupButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    codecombo::PaintSmallButton(painter, *this, QString::fromUtf8("輪"));
}

void CGroupButton::LoadGroupCodes(std::vector<std::string>& codes, std::vector<std::string>& names,
                                  const std::string& market1, const std::string& market2,
                                  const std::string& market3) {
    codes.clear();
    names.clear();
    CZelCodeHistory::LoadHistory(&codes, &names, market1, market2, market3);
}

void CGroupButton::StopRotation() {
    m_pTimer->stop();
    m_nInterval = 0;
}

void CGroupButton::BuildGroupMenu(QMenu& menu) {
    auto add = [](QMenu& target, const char* text, int id, bool checked) {
        QAction* action = target.addAction(QString::fromUtf8(text));
        action->setData(id);
        action->setCheckable(true);
        action->setChecked(checked);
    };
    add(menu, "全部", kCmdAll, m_nListChoice == kAll);  // UTF-8
    add(menu, "歷史紀錄", kCmdHistory, m_nListChoice == kHistory);  // UTF-8
    QMenu* rotation = menu.addMenu(QString::fromUtf8("自動輪播"));
    rotation->menuAction()->setCheckable(true);
    rotation->menuAction()->setChecked(m_nInterval > 0);
    for (int seconds : {3, 5, 10, 20})
        add(*rotation, (std::to_string(seconds) + "秒").c_str(), kCmdRotationOff + seconds,  // UTF-8
            m_nInterval == seconds);
    add(*rotation, "不使用", kCmdRotationOff, m_nInterval == 0);  // UTF-8
}

void CGroupButton::ShowGroupMenu() {
    QPointer<CGroupButton> self(this);
    QMenu menu(this);
    BuildGroupMenu(menu);
    QAction* chosen = menu.exec(mapToGlobal(rect().bottomLeft() + QPoint(0, 1)));
    // The menu ran its own event loop: the button may be gone.
    if (!self) return;
    if (chosen && chosen->data().isValid()) OnMenuCommand(chosen->data().toInt());
    if (!self || !m_pOwner) return;
    if (CACListWnd* list = m_pOwner->ACList(); list && list->IsShown()) list->CloseList(false);
    if (CCodeBox* box = m_pOwner->Box()) box->Edit()->setFocus();
}

void CGroupButton::OnMenuCommand(int id) {
    if (!m_pOwner) return;
    CCodeBox* box = m_pOwner->Box();
    if (id == kCmdHistory || id == kCmdAll) {
        m_nListChoice = id == kCmdHistory ? kHistory : kAll;
        m_pOwner->FillDropList();
        if (box && box->Count() > 0) {
            box->SetCurSel(0);
            m_pOwner->OnListSelect();
        }
        return;
    }
    if (id < kCmdRotationOff || id > kCmdRotationLast) return;
    m_nInterval = id - kCmdRotationOff;
    if (m_nInterval == 0) {
        m_pTimer->stop();
        return;
    }
    if (box && box->Count() > 0) {
        // The row of the code shown now, searched from the second row on and wrapping round.
        const std::string current = box->Text();
        const int count = box->Count();
        for (int step = 0; step < count; ++step) {
            const int row = (1 + step) % count;
            if (box->RowText(row).starts_with(current)) {
                box->SetCurSel(row);
                break;
            }
        }
    }
    m_pTimer->start(m_nInterval * 1000);
}

void CGroupButton::OnTimer() {
    CCodeBox* box = m_pOwner ? m_pOwner->Box() : nullptr;
    if (!box || box->Count() == 0) return;
    const int current = box->CurSel();
    box->SetCurSel(current < 0 || current + 1 >= box->Count() ? 0 : current + 1);
    m_pOwner->OnListSelect();
}
