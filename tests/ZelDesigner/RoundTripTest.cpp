// Every shipped form, opened and saved in the designer, gives back its bytes.
#include "DesignerFixture.h"

namespace {

class RoundTripTest : public DesignerTree {};

TEST_F(RoundTripTest, EveryShippedFormSavesToTheSameBytes) {
    namespace fs = std::filesystem;
    int forms = 0;
    for (const char* folder : {"Form", "Dlg"}) {
        for (const auto& entry : fs::directory_iterator(std::string(ZEL_SOURCE_DIR) + "/installation/" + folder)) {
            if (entry.path().extension() != ".xml") continue;
            ++forms;
            const std::string copy = (m_root.path() / folder / entry.path().filename()).string();
            CDesignView view(m_frame);
            ASSERT_TRUE(view.OpenFile(copy)) << copy;
            std::string error;
            ASSERT_TRUE(view.SaveFile(copy, error)) << error;
            EXPECT_EQ(FileText(copy), FileText(entry.path())) << entry.path();
        }
    }
    EXPECT_GT(forms, 20);
}

} // namespace
