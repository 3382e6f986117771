// The four option controls on a form: no window at run time and nothing drawn, the design label
// in a framed box while the screen is designed (gallery: OptionControlsDesign.png).
#include "OptionControlFixture.h"

#include "Gallery.h"

#include <QPainter>

namespace {

const struct {
    const char* type;
    const char* rect;
} kControls[] = {{"ZelOptionCtrl", "10,10,170,40"},
                 {"ZelOptionGreekNowCtrl", "190,10,350,40"},
                 {"ZelOptionSpreadCtrl", "10,60,170,90"},
                 {"ZelOptionStrategyCtrl", "190,60,350,90"}};

const QColor kFormBack(212, 208, 200);

} // namespace

class OptionGallery : public OptionControlTest {
protected:
    QImage Paint(const std::vector<IZelControl*>& controls) {
        QImage image(360, 100, QImage::Format_RGB32);
        image.fill(kFormBack);
        QPainter painter(&image);
        for (IZelControl* control : controls)
            control->OnDraw(&painter);
        return image;
    }
};

TEST_F(OptionGallery, DesignLabelsOnlyWhileDesigning) {
    EnsureWidgetApp();
    std::vector<IZelControl*> controls;
    for (const auto& c : kControls) {
        IZelControl* control = Make(c.type);
        ASSERT_NE(control, nullptr) << c.type;
        EXPECT_EQ(control->GetControlClass(), c.type);
        ASSERT_TRUE(control->SetPropA("RECT", c.rect));
        EXPECT_TRUE(control->CreateControl(1, nullptr));
        EXPECT_EQ(control->GetHwnd(), nullptr);
        EXPECT_TRUE(control->IsWindowless());
        controls.push_back(control);
    }
    m_form.runMode = 1;
    QImage blank(360, 100, QImage::Format_RGB32);
    blank.fill(kFormBack);
    EXPECT_EQ(Paint(controls), blank);

    m_form.runMode = 0;
    const QImage design = Paint(controls);
    SaveGalleryImage("OptionControlsDesign", design);
    // A frame on each control's edge; the greeks-now box alone is filled white.
    EXPECT_EQ(design.pixelColor(10, 25), QColor(Qt::black));
    EXPECT_EQ(design.pixelColor(169, 25), QColor(Qt::black));
    EXPECT_EQ(design.pixelColor(15, 15), kFormBack);
    EXPECT_EQ(design.pixelColor(195, 15), QColor(Qt::white));
    EXPECT_EQ(design.pixelColor(15, 65), kFormBack);
    // The label is written in the middle of each box.
    for (const auto& c : kControls) {
        int left, top, right, bottom;
        ASSERT_EQ(std::sscanf(c.rect, "%d,%d,%d,%d", &left, &top, &right, &bottom), 4);
        int ink = 0;
        for (int x = left + 2; x < right - 2; ++x)
            for (int y = top + 2; y < bottom - 2; ++y)
                ink += design.pixelColor(x, y).lightness() < 100;
        EXPECT_GT(ink, 20) << c.type;
    }
}
