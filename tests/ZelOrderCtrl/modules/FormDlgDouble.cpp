// The form dialogs of the order road's tests, registered as the "ZelFormDlg" module: a dialog is
// made only when its form file is there, answers DoModal with the number the file holds, and
// writes each showing (form file name, caption and arguments) to "Dialogs.log" beside the file.
#include "IZelFormDlg.h"
#include "ZelExport.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

class CFormDlgDouble : public IZelFormDlg {
public:
    int Create(const std::string& formFile, const std::string& caption, IZelMainFrame*,
               const std::vector<std::string>* inArgs, const std::vector<std::string>*) override {
        std::ifstream form(formFile);
        if (!std::filesystem::is_regular_file(formFile) || !form) return 0;
        form >> m_nAnswer;
        m_path = formFile;
        m_strCaption = caption;
        m_inArgs = inArgs ? *inArgs : std::vector<std::string>();
        return 1;
    }
    std::vector<std::string>& GetInArgs() override { return m_inArgs; }
    void SetInArgs(const std::vector<std::string>* args) override { m_inArgs = args ? *args : std::vector<std::string>(); }
    std::vector<std::string>& GetOutArgs() override { return m_outArgs; }
    void SetOutArgs(const std::vector<std::string>* args) override { m_outArgs = args ? *args : std::vector<std::string>(); }
    std::string GetCaption() override { return m_strCaption; }
    void SetCaption(const std::string& caption) override { m_strCaption = caption; }
    int DoModal(std::vector<std::string>*) override {
        std::ostringstream line;
        line << m_path.filename().string() << "|" << m_strCaption;
        for (const std::string& arg : m_inArgs)
            line << "|" << arg;
        std::ofstream(m_path.parent_path() / "Dialogs.log", std::ios::app) << line.str() << "\n";
        return m_nAnswer;
    }
    int DoModeless(QWidget*, int) override { return 0; }
    int OpenModeless(QWidget*, const std::string&, const std::string&, IZelMainFrame*) override { return 0; }
    QWidget* GetSafeHwnd() override { return nullptr; }
    CRect GetFormRect() override { return {}; }
    void MoveWindow(int, int, int, int, int) override {}
    void SetPosition(int, int, int) override {}
    void CloseDialog(int) override {}
    IZelForm* GetForm() override { return nullptr; }
    void RunGlobalMessage(const std::string&, const std::string&) override {}

private:
    std::filesystem::path m_path;
    std::string m_strCaption;
    std::vector<std::string> m_inArgs;
    std::vector<std::string> m_outArgs;
    int m_nAnswer = 0;
};

} // namespace

extern "C" ZEL_EXPORT IZelFormDlg* CreateZelFormDlg() {
    return new CFormDlgDouble;
}

extern "C" ZEL_EXPORT void DestroyZelFormDlg(IZelFormDlg* dialog) {
    delete dialog;
}
