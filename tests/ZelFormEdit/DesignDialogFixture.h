#pragma once
// A designer dialog run modal on an editor form, made through the designer's frame as the
// designer makes it; while it runs, the test works its controls (found by their numbers).

#include "DialogControls.h"
#include "FormEditFixture.h"

#include "IZelDialog.h"

#include <QTimer>
#include <QTreeWidget>

#include <functional>

class DesignDialogTest : public FormEditTest {
protected:
    // The dialog results and the ids of the buttons that give them.
    static constexpr int kOK = 1;
    static constexpr int kCancel = 2;

    struct Run {
        int result = 0;
        int answer = -1;   // what GetValueLong answers afterwards
        long value = -7;   // the number it gave with that answer
        bool ran = false;
    };
    // Runs the dialog of that name on the form; `work` gets the dialog's window while it is up
    // and must close it.
    Run RunDialog(const char* name, IZelForm* form, const std::function<void(QWidget&)>& work) {
        Run run;
        IZelDialog* dialog = m_frame->CreateSetDialog(name);
        EXPECT_NE(dialog, nullptr) << name;
        if (!dialog) return run;
        dialog->SetValuePtr("", form);
        QTimer::singleShot(0, [&] {
            QWidget* window = dialog->AsCDialog();
            if (!window) return;
            run.ran = true;
            work(*window);
        });
        run.result = dialog->DoModalDlg();
        run.answer = dialog->GetValueLong("REALTIME", run.value);
        m_frame->DestroySetDialog(name, dialog);
        return run;
    }
    static QTreeWidgetItem* Row(const QTreeWidget& list, const std::string& code) {
        const QList<QTreeWidgetItem*> found = list.findItems(QString::fromStdString(code), Qt::MatchExactly, 0);
        return found.isEmpty() ? nullptr : found.front();
    }
};
