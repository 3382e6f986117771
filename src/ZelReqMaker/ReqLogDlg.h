#pragma once
// The request log viewer: lists the form main frame's request definitions and, for the one
// clicked, shows what the main client last sent and received for its code. The two packet logs
// that Main writes in the Log folder are read whole; their headers go into two lists and their
// bodies are decoded with a copy of the definition into two trees, the way a screen unpacks
// them, through temporary form variables made by the frame's form-variable modules. Messages go
// to the trace box.

#include "ZelItem.h"
#include "ZelMiscDlg/ZelDialog.h"
#include "ZelReqMaker/ReqMakerApi.h"
#include "ZelRequest.h"

#include <array>
#include <string>
#include <vector>

class CPacketData;
class IZelMainFrame;
class QLineEdit;
class QTextEdit;
class QTreeWidget;
class QTreeWidgetItem;
struct _ZELCTRLINFO;

class ZEL_REQMAKER_API CReqLogDlg : public CZelDialog {
public:
    static constexpr int kTemplate = 16011;
    // Control numbers (the object names of the controls).
    enum : int {
        IDC_REQLOG_LISTREQ = 16146,
        IDC_REQLOG_TREEINPUT = 16147,
        IDC_REQLOG_LISTHEAD = 16148,
        IDC_REQLOG_TREEOUTPUT = 16149,
        IDC_REQLOG_LISTOUTHEAD = 16150,
        IDC_REGLOG_EDITFIND = 16151,
        IDC_REQLOG_TRACE = 16152,
    };
    // Row counts beyond this are taken for a broken packet.
    static constexpr int kMaxRows = 99999;

    CReqLogDlg();
    ~CReqLogDlg() override;

    // "ZELMAINFRAME": the form main frame; "INSTANCEPTR": the opener's value, cleared when the
    // window goes. Other keys are ignored.
    void SetValuePtr(const std::string& key, void* value) override;
    void* GetValuePtr(const std::string& key) override;
    // Without a main frame the viewer does not open: -1.
    int DoModalDlg() override;
    // A window of its own beside the owner; nothing without a main frame. Once its window is
    // closed the viewer deletes itself.
    int DoModalessDlg(QWidget* owner) override;

    // The request list.
    void SetListHeader();
    void LoadRequest();
    // The row of the request in code order, or -1 (traced) when its code is listed.
    int AddToList(ZelRequest* request);
    void OnChangeReglogEditfind();
    // Shows the logs of the selected request.
    void OnClickReqlogListreq();

    // The header fields of a logged packet into a head list.
    void LogHead(const ZelRequest& request, CPacketData& packet, QTreeWidget* list);
    // The body's IN (OUT) records into the input (output) tree.
    void LogInput(ZelRequest& request, CPacketData& packet);
    void LogOutput(ZelRequest& request, CPacketData& packet);
    void LogItemSingle(ZelRecord& record, CPacketData& packet, QTreeWidget* tree);
    void LogItemArray(ZelRecord& record, CPacketData& packet, QTreeWidget* tree);
    void LogItem(ZelItem& item, CPacketData& packet, int row, QTreeWidgetItem* parent);

    // The decoding form variables.
    IZelFormVar* CreateZelFormVar(int type);
    void DestroyZelFormVar(IZelFormVar* formVar);
    void CreateFormVarList(const std::string& code, ZelRequest& request);
    void CreateFormVarArray(const std::string& code, CFormVarGroup& group, std::vector<ZelRecord>& records);
    // "GROUP.NAME", or a plain name looked up in every group in order; null when none has it.
    IZelFormVar* GetFormVar(const std::string& name) const;
    void ClearData();

    // Adds a numbered line to the trace box.
    void TraceOut(const QString& text);

    // The log file of a request code in the log folder ("-send" or "-recv"), named as Main
    // names it; empty for a code that is not a plain name.
    static std::string LogFilePath(const std::string& code, const char* direction);

protected:
    void OnInitDialog() override;
    void OnDestroy() override;

private:
    void CreateControls();
    // Reads one log into the packet; false (traced) when it is missing.
    bool ReadLog(const std::string& code, const char* direction, CPacketData& packet);
    void LogRecords(std::vector<ZelRecord>& records, CPacketData& packet, QTreeWidget* tree);
    // True when the packet still holds count bytes; otherwise "No more data" is traced once for
    // the packet and its decoding stops.
    bool Need(const CPacketData& packet, int64_t count);
    // The row count of a repeated record; false when the record shows nothing.
    bool RowCount(ZelRecord& record, CPacketData& packet, int& count);
    _ZELCTRLINFO* ModuleOf(int type) const;

    IZelMainFrame* m_pMainFrame = nullptr;
    CZelRequestMap* m_pMapRequest = nullptr;
    // Code to item name to the item holding the variable; the items are the copy's.
    CFormVarGroups m_mapFormVar;
    // Every variable made for the request shown: an entry a constant replaced is still freed.
    std::vector<IZelFormVar*> m_arrFormVar;
    std::array<_ZELCTRLINFO*, 9> m_moduleInfo{};
    void* m_pInstance = nullptr;
    // The packet being decoded has ended ("No more data" traced).
    bool m_bNoMoreData = false;

    QLineEdit* m_editFind = nullptr;
    QTreeWidget* m_listRequest = nullptr;
    QTreeWidget* m_listInHead = nullptr;
    QTreeWidget* m_treeInput = nullptr;
    QTreeWidget* m_listOutHead = nullptr;
    QTreeWidget* m_treeOutput = nullptr;
    QTextEdit* m_editTrace = nullptr;
};
