// The code popup, made by the designer dialogs library's factory and typed into while it runs.
#include "SetDialogLibrary.h"

#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

class TrOpenDlgTest : public SetDialogFactory {
protected:
    // Runs the popup modal; once it is up, the keys are typed into its field.
    struct Run {
        int result = 0;
        std::string code;
        std::string title;
        bool stillOpen = false;
    };
    Run Type(const std::function<void(QWidget&)>& keys) {
        Run run;
        IZelDialog* dialog = create("TrOpenDlg");
        EXPECT_NE(dialog, nullptr);
        if (!dialog) return run;
        QTimer::singleShot(0, [&] {
            QWidget* window = dialog->AsCDialog();
            auto* field = window ? window->findChild<QLineEdit*>("6350") : nullptr;
            if (!field) return;
            run.title = window->windowTitle().toStdString();
            keys(*field);
            // A dialog the keys did not close is cancelled, so the test goes on.
            run.stillOpen = window->isVisible();
            if (run.stillOpen) QTest::keyClick(field, Qt::Key_Escape);
        });
        run.result = dialog->DoModalDlg();
        dialog->GetValueString("TRCODE", run.code);
        destroy("TrOpenDlg", dialog);
        return run;
    }
};

TEST_F(TrOpenDlgTest, TheFourthCharacterClosesItWithThatCode) {
    const Run run = Type([](QWidget& field) { QTest::keyClicks(&field, "1101"); });
    EXPECT_EQ(run.title, "TrOpen");
    EXPECT_FALSE(run.stillOpen);
    EXPECT_EQ(run.result, 1);
    EXPECT_EQ(run.code, "1101");
}

TEST_F(TrOpenDlgTest, CharactersAreCountedNotBytes) {
    // Chinese comes through the input method, as a committed text.
    const Run run = Type([](QWidget& field) {
        QInputMethodEvent event;
        event.setCommitString(QString::fromUtf8("台積"));
        QCoreApplication::sendEvent(&field, &event);
    });
    EXPECT_TRUE(run.stillOpen); // two characters (four bytes in the engine's text) do not close it
    EXPECT_EQ(run.result, 2);
}

TEST_F(TrOpenDlgTest, EnterTakesAShortCodeAndEscapeKeepsWhatWasTyped) {
    const Run entered = Type([](QWidget& field) {
        QTest::keyClicks(&field, "11");
        QTest::keyClick(&field, Qt::Key_Return);
    });
    EXPECT_FALSE(entered.stillOpen);
    EXPECT_EQ(entered.result, 1);
    EXPECT_EQ(entered.code, "11");

    const Run cancelled = Type([](QWidget& field) {
        QTest::keyClicks(&field, "T00");
        QTest::keyClick(&field, Qt::Key_Escape);
    });
    EXPECT_FALSE(cancelled.stillOpen);
    EXPECT_EQ(cancelled.result, 2);
    EXPECT_EQ(cancelled.code, "T00");
}

TEST_F(TrOpenDlgTest, ItsLabelSaysWhatToTypeAndItsButtonsEndIt) {
    const auto clicked = [](const char* id) {
        return [id](QWidget& field) {
            QWidget* window = field.window();
            auto* label = window->findChild<QLabel*>();
            ASSERT_NE(label, nullptr);
            EXPECT_EQ(label->buddy(), &field);
            EXPECT_FALSE(label->text().isEmpty());
            QTest::keyClicks(&field, "11");
            auto* button = window->findChild<QPushButton*>(id);
            ASSERT_NE(button, nullptr);
            // The whole dialog shows: its label, field and buttons lie inside it.
            for (QWidget* part : {static_cast<QWidget*>(label), &field, static_cast<QWidget*>(button)})
                EXPECT_TRUE(window->rect().contains(part->geometry())) << part->metaObject()->className();
            SaveGalleryWidget("TrOpenDlg", *window);
            button->click();
        };
    };
    const Run ok = Type(clicked("1"));
    EXPECT_FALSE(ok.stillOpen);
    EXPECT_EQ(ok.result, 1);
    EXPECT_EQ(ok.code, "11");
    const Run cancelled = Type(clicked("2"));
    EXPECT_FALSE(cancelled.stillOpen);
    EXPECT_EQ(cancelled.result, 2);
}

TEST_F(TrOpenDlgTest, AnotherKeyAnswersOneAndLeavesTheTextAlone) {
    IZelDialog* dialog = create("TrOpenDlg");
    ASSERT_NE(dialog, nullptr);
    std::string text = "kept";
    EXPECT_EQ(dialog->GetValueString("trcode", text), 1);
    EXPECT_EQ(dialog->GetValueString("CODE", text), 1);
    EXPECT_EQ(text, "kept");
    EXPECT_EQ(dialog->GetValueString("TRCODE", text), 1);
    EXPECT_EQ(text, "");
    destroy("TrOpenDlg", dialog);
}

} // namespace
