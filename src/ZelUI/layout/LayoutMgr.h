#pragma once
// The screen layouts of the main window, all in one XML format: the recovery layout (the screens
// open in each virtual screen at the last close, with placement, zoom, pin and sequence, the
// current virtual screen, the active screen and the main window's position), written at exit
// and read at the next start; and the user's layout groups, named sets of screens opened
// together under a screen number of the user's own. Files live in the user folder (Data/UserDef);
// a missing recovery file falls back to the compressed default of the same name in Data.

#include "LayoutForm.h"
#include "ZelCommon/paint/Geometry.h"
#include "../ZelUIApi.h"

#include <array>
#include <iosfwd>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CVScreenMgr;
class CXMLNode;
class CZelScreenFrame;
class IZelMainFrame;
class QRect;
class QWidget;

class ZEL_UI_API CLayoutMgr {
public:
    enum Mode { RECOVERY = 0, GROUPS = 1 };

    CLayoutMgr() = default;
    virtual ~CLayoutMgr();
    CLayoutMgr(const CLayoutMgr&) = delete;
    CLayoutMgr& operator=(const CLayoutMgr&) = delete;

    // Keeps the form main frame and takes the virtual-screen register of the main window's services.
    void SetZelMainFrame(IZelMainFrame* mainFrame);
    CVScreenMgr* GetScreenMgr() const { return m_pScreenMgr; }
    // The register's current virtual screen becomes the last active one (nothing is shown or hidden).
    void SetVirtualScreenNum();

    // Mode 0 reads the recovery file (once until the next Save(0)), mode 1 the group file.
    bool Open(const std::string& name, int mode);
    void ReadXML(const CXMLNode& node, CUserLayoutItem* group);
    // Writes the recovery file (0) or the group file (1), replacing the old file whole.
    void Save(int mode);
    void WriteXML(std::ostream& file, int mode);

    // The stored main-window rectangle as a geometry for the window being made; false, and the
    // geometry left as it is, when the file read held none.
    bool RecoveryMainPosition(QRect& geometry) const;
    // Gives the application's main window the stored show command and rectangle.
    void RecoveryMainPosition() const;
    void SaveMainPosition(const QWidget* window);
    // A stored 2 or 6 (minimised) becomes 5, also in the stored value.
    int GetMainShowCmd();

    int GetSelectedScreenNum() const { return m_nSelectScreenNum; }
    void SetSelectedScreenNum(int screen) { m_nSelectScreenNum = screen; }
    int GetLastActScreenNum() const { return m_nLastActScreenNum; }
    // -1 for a virtual screen outside 0..3.
    int GetRecoverySizeOfScreen(int screen) const;
    CLayoutForm* GetRecoveryScreenItem(int screen, int index) const;
    void ClearRecoveryScreenItem();
    // Applies a stored screen to a reopened frame: zoom (with the form's font offset), pin,
    // show command and normal rectangle.
    void ChangeChildPlacement(CZelScreenFrame* frame, const ZelWindowPlacement& placement, int pinned,
                              int zoom) const;
    // The show command stored for the code (a later virtual screen wins), 5 when none.
    int FindFormShowCmd(const std::string& code) const;
    static unsigned MakeShowCmdID(const std::string& word);
    static std::string MakeStrShowCmdID(unsigned value);
    // "0" when the user's OpenFlag.xml switches screen 8882 off, else "1".
    static std::string Open8882Flag();

    // Layout groups; codes compare without regard to case.
    void CreateUserLayoutGrp(const std::string& code, const std::string& name);
    void DeleteUserLayoutGrp(const std::string& code);
    CUserLayoutItem* GetUserLayoutGrp(const std::string& code) const;
    bool GetUsedLayoutGrp(const std::string& code) const;
    // Every group code, null when there is no group.
    std::unique_ptr<std::vector<std::string>> GetUserLayoutGrpList() const;
    std::string GetUserLayoutGrpName(const std::string& code) const;

    void SetZelToolBarInfo(int value1, int value2);

    // Read and written directly by the main window.
    int m_nSelectScreenNum = 0;
    int m_nLastActScreenNum = 0;
    std::string m_strLastActForm;
    int m_nLastActFormShowCmd = 5;
    int m_nMainShowCmd = 1;

private:
    using GroupMap = std::map<std::string, std::unique_ptr<CUserLayoutItem>>;
    GroupMap::const_iterator FindGroup(const std::string& code) const;
    QRect MainRect() const;
    void WriteRecovery(std::ostream& file);
    void WriteGroups(std::ostream& file);

    IZelMainFrame* m_pMainFrame = nullptr;
    CVScreenMgr* m_pScreenMgr = nullptr;
    std::string m_strRecoveryPath;
    std::string m_strGroupPath;
    GroupMap m_mapGroups;
    std::array<std::vector<std::unique_ptr<CLayoutForm>>, 4> m_arRecovery;
    CRect m_rcMain{0, 0, 1024, 768};
    bool m_bMainRectRead = false;
    bool m_bReadGuard = true;
    // The group file exists but did not read: it is moved aside before the first save.
    bool m_bGroupFileUnread = false;
    std::vector<std::unique_ptr<CToolBarInfo>> m_arToolBarInfo;
};
