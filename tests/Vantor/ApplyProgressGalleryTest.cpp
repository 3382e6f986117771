// The progress window as a PFX apply against the demo gateway drives it, caught at the step
// before the request goes out, with the event loop running through the exchanges.

#include "CertGatewaySuite.h"

#include "Gallery.h"
#include "HalgateApi.h"
#include "PromptRecorder.h"
#include "ScriptedDialogs.h"
#include "VantorPrcsDlg.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QProgressBar>
#include <QTimer>

using namespace Vantor;

namespace {

// The real window, photographed when the fourth of seven steps shows.
class StepCamera : public IProgressView {
public:
    void Step(const ProgressStep& step) override {
        m_window.Step(step);
        if (step.position == 4 && step.maximum == 7 && m_window.Dialog()) {
            CVantorPrcsDlg& dialog = *m_window.Dialog();
            SaveGalleryWidget("VantorApplyStep4", dialog);
            caption = dialog.windowTitle().toStdString();
            message = dialog.Message()->text().toStdString();
            value = dialog.Bar()->value();
            maximum = dialog.Bar()->maximum();
        }
    }
    void Hide() override { m_window.Hide(); }

    std::string caption, message;
    int value = 0, maximum = 0;

private:
    CVantorPrcsView m_window;
};

class ApplyProgressGalleryTest : public CertGatewaySuite {
protected:
    static void SetUpTestSuite() {
        EnsureWidgetApp();
        CertGatewaySuite::SetUpTestSuite();
    }
};

} // namespace

TEST_F(ApplyProgressGalleryTest, PfxApplyAtStepFourOfSeven) {
    s_gateway->SetScenario("[Scenario]\nOtp=off\nFnStatus=10001\n");
    const std::string cn = LogIn();
    CHalgateApi::Instance().RevokeCert(cn);
    ScriptedDialogs dialogs;
    SavePfxForm typed;
    typed.path = m_dir.str() + "/Certs/S.pfx";
    typed.password = "Apply0Pass";
    dialogs.saveAnswers.push_back(typed);
    PromptRecorder prompts{zel::IDYES};
    StepCamera camera;
    SetProgressView(&camera);
    // The gateway exchanges keep the window's event loop running.
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
    ticker.start(1);
    std::string result;
    const int code = CHalgateApi::Instance().ApplyCertToPfx(cn, result);
    ticker.stop();
    SetProgressView(nullptr);
    EXPECT_GT(ticks, 0);
    EXPECT_EQ(code, 0) << result;
    EXPECT_EQ(camera.caption, "憑證申請");
    EXPECT_EQ(camera.message, "送出憑證申請資訊並等待回覆 ...");
    EXPECT_EQ(camera.value, 4);
    EXPECT_EQ(camera.maximum, 7);
}
