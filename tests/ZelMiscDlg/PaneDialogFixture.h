#pragma once
// The pane dialogs opened the way the chart opens them: through the pane's settings entries and
// the form's main frame, which makes them by name; the test runs inside the modal loop with the
// dialog that opened.

#include "ChartDialogFixture.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>

struct PaneDialogTest : ChartDialogTest {
    CSubFrame* Pane() const { return sheet->GetFrame(0); }

    template <class Dialog>
    static int Open(CSubFrame* pane, int (CSubFrame::*entry)(), std::function<void(Dialog&)> inside) {
        bool opened = false;
        QTimer::singleShot(0, [&] {
            auto* dialog = dynamic_cast<Dialog*>(QApplication::activeModalWidget());
            if (!dialog) return;
            opened = true;
            inside(*dialog);
        });
        const int shown = (pane->*entry)();
        EXPECT_TRUE(opened);
        return shown;
    }
    static void Click(QWidget& dialog, int id) {
        QPushButton* button = Child<QPushButton>(dialog, id);
        ASSERT_NE(button, nullptr) << id;
        button->click();
    }
    static void Pick(QComboBox* combo, int index) {
        ASSERT_NE(combo, nullptr);
        combo->setCurrentIndex(index);
        Q_EMIT combo->activated(index);
    }
    // A second pane under the first with a volume graph.
    CSubFrame* AddVolumePane() {
        CSubFrame* first = Pane();
        EXPECT_EQ(first->ProcessAppendGraphNewFrame(CZelChartData::GetPropData("Volume")), 1);
        sheet->UpdateThis();
        sheet->UpdateAxis(nullptr);
        return sheet->GetFrame(1);
    }
};
