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
    constexpr size_t kCount = 5000;
    for (size_t i = 0; i < kCount; ++i)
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
        // How soon the loop takes the signal depends on the machine's load, not on the program:
        // the grace is far longer than the build can take, so only the way the program ends counts.
        CTermSignal::SetGraceForTests(std::chrono::seconds(200));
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
        // The signal may come only after the build has begun, while its first box is open: that
        // box is closed. Any further box was shown after the signal, and the build stops there:
        // the controls after it are never made.
        ::_exit(status != 7 ? 12 : form.GetControls().size() >= kCount ? 13 : boxes.shown <= 1 ? 10 : 11);
    }
    ::close(ready[1]);
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::close(ready[0]);
    ::kill(child, SIGTERM);
    // The event loop takes the signal once the build returns, which makes no more controls. Had
    // the loop never taken it, or had the close not ended the program, the program would have
    // ended by the signal itself.
    const std::optional<int> status = WaitForChild(child, std::chrono::seconds(300));
    ASSERT_TRUE(status);
    ASSERT_TRUE(WIFEXITED(*status)) << "ended by signal " << (WIFSIGNALED(*status) ? WTERMSIG(*status) : 0);
    EXPECT_EQ(WEXITSTATUS(*status), 10); // 11: boxes shown after the signal, 13: the build went on
}

} // namespace
