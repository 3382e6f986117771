#pragma once
// A form main frame for screens that embed screens: the real frame makes every form and engine
// and reads the files, this one counts what is made and given back and hands out a main menu
// that the test fills.

#include "IZelCmpr.h"
#include "IZelForm.h"
#include "MainFrameDouble.h"
#include "MenuDouble.h"

#include <filesystem>
#include <fstream>

class CRecordingFrame : public CMainFrameDouble {
public:
    explicit CRecordingFrame(IZelMainFrame& real) : m_real(real) {}

    CZelCtrlInfoMap& GetControlInfo() override { return m_real.GetControlInfo(); }
    _ZELCTRLINFO* GetModuleInfo(const std::string& name) override { return m_real.GetModuleInfo(name); }
    IZelMainProc* GetMainProc() override { return m_real.GetMainProc(); }
    CXMLParser* GetXMLFile(const std::string& path, int& callerDeletes) override {
        return m_real.GetXMLFile(path, callerDeletes);
    }
    IZelMenu* GetMainMenu() override { return &menu; }
    // A screen of the menu: its form file written in the folder and packed as a running screen
    // reads it. False when it could not be packed.
    bool AddScreen(const std::filesystem::path& folder, const std::string& code, const std::string& name,
                   const std::string& formXml) {
        const std::filesystem::path xml = folder / (code + ".xml");
        std::ofstream(xml) << formXml;
        IZelCmpr* codec = m_real.GetZelCmpr();
        if (!codec || !codec->EncodeFile((folder / (code + ".fgx")).c_str(), xml.c_str(), 0, 0)) return false;
        menu.Add(code, name, xml.string());
        return true;
    }
    IZelForm* CreateForm() override {
        ++formsMade;
        return m_real.CreateForm();
    }
    void DestroyForm(IZelForm* form) override {
        ++formsDestroyed;
        m_real.DestroyForm(form);
    }
    IZelScript* CreateZelScript() override {
        ++scriptsMade;
        return m_real.CreateZelScript();
    }
    void DestroyZelScript(IZelScript* script) override {
        ++scriptsDestroyed;
        m_real.DestroyZelScript(script);
    }
    IZelDialog* CreateRunDialog(const std::string& name) override { return m_real.CreateRunDialog(name); }
    void DestroyRunDialog(const std::string& name, IZelDialog* dialog) override {
        m_real.DestroyRunDialog(name, dialog);
    }

    // Forms and engines alive: made less given back.
    int LiveForms() const { return formsMade - formsDestroyed; }
    int LiveScripts() const { return scriptsMade - scriptsDestroyed; }

    CMenuDouble menu;
    int formsMade = 0, formsDestroyed = 0, scriptsMade = 0, scriptsDestroyed = 0;

private:
    IZelMainFrame& m_real;
};
