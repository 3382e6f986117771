#pragma once
// Answers the designer's form variable pickers ("SelectFormVar") as they open, one after the
// other, while a dialog under test runs its own steps: each answer "GROUP.NAME" picks that
// variable (a bare "NAME" picks it in the group shown), an empty one cancels. A picker beyond
// the answers is cancelled; `asked` counts every picker answered.

#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include <deque>
#include <utility>

class FormVarPickerAnswers {
public:
    explicit FormVarPickerAnswers(std::deque<QString> answers) : m_pending(std::move(answers)) {
        // A picker runs its own event loop; looking often finds each one once it is up.
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Answer(); });
        m_timer.start(5);
    }

    int asked = 0;

private:
    void Answer() {
        QWidget* picker = QApplication::activeModalWidget();
        auto* variables = picker && picker->isVisible() ? picker->findChild<QTreeWidget*>("6143") : nullptr;
        if (!variables) return;
        ++asked;
        QString name;
        if (!m_pending.empty()) {
            name = m_pending.front();
            m_pending.pop_front();
        }
        if (const qsizetype dot = name.indexOf('.'); dot > 0) {
            auto* groups = picker->findChild<QListWidget*>("6142");
            const QList<QListWidgetItem*> group = groups ? groups->findItems(name.left(dot), Qt::MatchExactly)
                                                         : QList<QListWidgetItem*>{};
            if (!group.isEmpty()) groups->setCurrentItem(group.front());
            name = name.mid(dot + 1);
        }
        const QList<QTreeWidgetItem*> found =
            name.isEmpty() ? QList<QTreeWidgetItem*>{} : variables->findItems(name, Qt::MatchExactly);
        if (!found.isEmpty()) variables->setCurrentItem(found.front());
        picker->findChild<QPushButton*>(found.isEmpty() ? "2" : "1")->click();
    }

    QTimer m_timer;
    std::deque<QString> m_pending;
};
