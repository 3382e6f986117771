// A chart control on a form, refreshed by the form's real-time path: the option strike chart
// reloads its series from the form's variables and its window repaints.

#include "FormFixture.h"
#include "IZelControl.h"
#include "IZelFormVar.h"
#include "PaintCounter.h"

#include <QCoreApplication>
#include <QImage>

namespace {

TEST_F(FormTest, RealTimeUpdateRepaintsTheStrikeChart) {
    CZelForm& form = MakeForm();
    form.SetTestRunMode(1);
    std::string text =
        "<FORM NAME='T' CODE='T'><EXFORMVAR><FORMVAR TYPE='1' LEN='4'>STRIKE</FORMVAR>"
        "<FORMVAR TYPE='1' LEN='4'>CALL</FORMVAR><FORMVAR TYPE='1' LEN='4'>PUT</FORMVAR>"
        "<FORMVAR TYPE='1' LEN='4'>INDEX</FORMVAR></EXFORMVAR>"
        "<CONTROL TYPE='ZelOptChart' NAME='Opt'><RECT>0,0,400,300</RECT><STRIKEVAR>EXFORMVAR.STRIKE</STRIKEVAR>"
        "<CALLVAR>EXFORMVAR.CALL</CALLVAR><PUTVAR>EXFORMVAR.PUT</PUTVAR><INDEXVAR>EXFORMVAR.INDEX</INDEXVAR>"
        "</CONTROL></FORM>";
    form.Load(text);
    IZelControl* chart = form.GetControl("Opt");
    ASSERT_NE(chart, nullptr);
    ASSERT_NE(chart->GetHwnd(), nullptr);
    IZelFormVar* strikes = form.GetFormVar("EXFORMVAR.STRIKE");
    IZelFormVar* calls = form.GetFormVar("EXFORMVAR.CALL");
    IZelFormVar* puts = form.GetFormVar("EXFORMVAR.PUT");
    ASSERT_TRUE(strikes && calls && puts);
    for (int i = 0; i < 5; ++i) {
        strikes->SetLong(8200 + 50 * i, i);
        calls->SetLong(500 - 100 * i, i);
        puts->SetLong(100 + 100 * i, i);
    }
    form.GetFormVar("EXFORMVAR.INDEX")->SetLong(8310, 0);
    m_host->show();
    form.OnRealtimeUpdate("51,TXO");
    QCoreApplication::processEvents();
    const QImage first = chart->GetHwnd()->grab().toImage();

    PaintCounter counter;
    chart->GetHwnd()->installEventFilter(&counter);
    calls->SetLong(50, 0);
    form.OnRealtimeUpdate("51,TXO");
    QCoreApplication::processEvents();
    EXPECT_GT(counter.paints, 0);
    EXPECT_NE(chart->GetHwnd()->grab().toImage(), first);
    chart->GetHwnd()->removeEventFilter(&counter);
    EXPECT_TRUE(m_prompts.prompts.empty());
}

} // namespace
