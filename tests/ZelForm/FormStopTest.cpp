// SIGTERM while a form is being built: the program ends through its own close, and the boxes
// the build would raise are not shown. The program stopped is a child of the test.
#include "ChildWait.h"
#include "FormFixture.h"
#include "ZelCommon/system/TermSignal.h"
#include "ZelPromptBox/PromptBox.h"

#include <QMessageBox>
#include <QTimer>

#include <csignal>
#include <unistd.h>

namespace {

class CBoxCounter : public QObject {
public:
    int shown = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && qobject_cast<QMessageBox*>(watched)) ++shown;
        return false;
    }
};

using FormStop = FormTest;

TEST_F(FormStop, SigtermDuringABuildEndsThroughTheOrdinaryCloseWithoutItsBoxes) {
    // Every control of the form has a fault that raises a box while it is created.
    std::string text = "<FORM>";
    for (int i = 0; i < 5000; ++i)
        text += "<CONTROL TYPE='ZelActiveXCtrl' NAME='C" + std::to_string(i) +
                "'><PROGID>No.Such</PROGID></CONTROL>";
    text += "</FORM>";
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(ready[0]);
        CZelForm& form = MakeForm();
        CPromptBox::Install(); // the client's boxes, each turning an event loop of its own
        CBoxCounter boxes;
        QCoreApplication::instance()->installEventFilter(&boxes);
        // As the client stops: its window closes, then it leaves its outermost loop.
        CTermSignal::Install([this] {
            m_host->close();
            QTimer::singleShot(0, [] { QCoreApplication::exit(7); });
        });
        QTimer::singleShot(0, [&] {
            [[maybe_unused]] const ssize_t said = ::write(ready[1], "r", 1);
            form.Load(text);
        });
        const int status = QCoreApplication::exec();
        // The signal may come only after the build, while its one box is open: that box is
        // closed. Any further box was shown after the signal.
        ::_exit(status != 7 ? 12 : boxes.shown <= 1 ? 10 : 11);
    }
    ::close(ready[1]);
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::close(ready[0]);
    ::kill(child, SIGTERM);
    // The event loop takes the signal once the build returns, which makes no more controls. Had
    // the loop not taken it within the grace period of 3 s, or had the close not ended the
    // program in time, the program would have ended by the signal itself.
    const std::optional<int> status = WaitForChild(child, std::chrono::seconds(120));
    ASSERT_TRUE(status);
    ASSERT_TRUE(WIFEXITED(*status)) << "ended by signal " << (WIFSIGNALED(*status) ? WTERMSIG(*status) : 0);
    EXPECT_EQ(WEXITSTATUS(*status), 10); // 11: boxes shown after the signal
}

} // namespace
