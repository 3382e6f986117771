#pragma once
// The request generator: lists the form main frame's request definitions, loads one into a
// working copy, edits its header, records and items (two trees, a field dictionary to drag from)
// and adds, changes or marks deleted definitions of the frame's map in place. It writes no file:
// each definition it touches carries an edit mark (1 added, 2 changed, 3 deleted) for its creator.

#include "ZelMiscDlg/ZelDialog.h"
#include "ZelReqMaker/ReqMakerApi.h"
#include "ZelReqMaker/ReqTreeData.h"
#include "ZelRequest.h"

#include <memory>
#include <optional>
#include <string>

class IZelMainFrame;
class QCheckBox;
class QComboBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QMouseEvent;
class QSpinBox;
class QTreeWidget;

class ZEL_REQMAKER_API CZelReqMakerDlg : public CZelDialog {
public:
    static constexpr int kTemplate = 16000;
    // Control numbers (the object names of the controls).
    enum : int {
        IDC_QG_REQLIST = 16004,
        IDC_QG_ADDREC_IN = 16012,
        IDC_QG_INADD = 16013,
        IDC_QG_INDEL = 16014,
        IDC_QG_INCHNG = 16015,
        IDC_QG_DELREC_IN = 16016,
        IDC_QG_DELREC_OUT = 16017,
        IDC_QG_REQDEL = 16018,
        IDC_QG_REQCLR = 16019,
        IDC_QG_ADDREC_OUT = 16021,
        IDC_QG_OUTADD = 16022,
        IDC_QG_OUTDEL = 16023,
        IDC_QG_OUTCHNG = 16024,
        IDC_QG_OUTNAME = 16031,
        IDC_QG_INNAME = 16032,
        IDC_QG_OUTLEN = 16033,
        IDC_QG_OUTVALUE = 16034,
        IDC_QG_INLEN = 16035,
        IDC_QG_INVALUE = 16036,
        IDC_QG_NAME = 16047,
        IDC_QG_EXTRA_LIST = 16048,
        IDC_QG_EXTRA_DEL = 16049,
        IDC_QG_EXTRA_UP = 16050,
        IDC_QG_EXTRA_DOWN = 16051,
        IDC_QG_INPUT_LIST = 16052,
        IDC_QG_ENCRYPT = 16102,
        IDC_QG_PREVNEXT = 16103,
        IDC_QG_CERT = 16105,
        IDC_QG_EXTRA_ADD = 16106,
        IDC_QG_REQADD = 16113,
        IDC_QG_REQCHNG = 16114,
        IDC_QG_OUTTYPE = 16125,
        IDC_QG_INTYPE = 16126,
        IDC_QG_REQTYPE = 16133,
        IDC_QG_OUTPUT_LIST = 16134,
        IDC_QG_CODE = 16135,
        IDC_QG_FINDED = 16141,
        IDC_QG_DEST = 16142,
        IDC_QG_DICTIONARY_CHECK = 16143,
        IDC_QG_DICTIONARY_LIST = 16144,
        IDC_QG_KEYLEN = 16145,
    };

    CZelReqMakerDlg();
    ~CZelReqMakerDlg() override;

    // Whatever the key, the value is the form main frame whose request map the dialog edits.
    void SetValuePtr(const std::string& key, void* value) override;
    void* GetValuePtr(const std::string& key) override;
    // Without a main frame the dialog does not open: -1.
    int DoModalDlg() override;

    // The request list.
    void InitProcess();
    void SetListHeader();
    // The row of the request in the sorted list, or -1 (with a message) when its code is listed.
    int AddToList(ZelRequest* request);
    void OnSelectedReqList();
    void OnSelchangeQgReqtypeCb();
    void OnClickQgReqlist();
    void OnChangeQgFinded();
    void OnQgReqaddBtn();
    void OnQgReqchngBtn();
    void OnQgReqdelBtn();
    void OnQgReqclrBtn();
    // The unsaved-edits prompt: Yes adds or changes the working copy.
    void CheckModified();
    void SetModified(int modified) { m_bModified = modified; }
    int IsModified() const { return m_bModified; }

    // The record and item trees.
    void Fill_INList(ZelRequest* request);
    void Fill_OUTList(ZelRequest* request);
    void AddRecordToTree(QTreeWidget* tree, int output);
    void AddItemToTree(QTreeWidget* tree, const ZelItem& item);
    // Non-zero when an item of the working request already has the item's name.
    int CheckItemDup(const ZelItem& item) const;
    // The node label of an item; empty for a type outside the item type table.
    static std::string GetItemTypeString(const ZelItem& item);
    // Reads a C-like declaration ("const char flag[1] = A") in the item's name into the item.
    static void ParseItem(ZelItem& item);
    // The length Add and Change store: fixed by the type, else the Len field's number.
    static int ItemLength(int type, const std::string& lenField);
    void ClearInputItem();
    void ClearOutputItem();
    void OnQgAddrecIn();
    void OnQgAddrecOut();
    void OnQgDelrecIn();
    void OnQgDelrecOut();
    void OnQgInadd();
    void OnQgOutadd();
    void OnQgInchng();
    void OnQgOutchng();
    void OnQgIndel();
    void OnQgOutdel();
    void OnSelchangedQgInputList();
    void OnSelchangedQgOutputList();
    void OnDblclkQgInputList();
    void OnDblclkQgOutputList();

    // The field dictionary (kor: the KOR descriptions, else the BIG5 ones).
    void ReadDictionaryInfo(int kor);
    void OnQgDictionaryCheck();
    void OnBegindragQgDictionaryList(QTreeWidgetItem* node);
    // Adds a dropped field to the tree window named "IN" or "OUT"; any other window gets nothing.
    void OnQgOutDragDrop(const CDictionaryData& data, QWidget* target);
    // The drag under way, by the pointer's screen position.
    void OnMouseMove(const QPoint& screen);
    void OnLButtonUp(const QPoint& screen);
    bool IsDragging() const { return m_bDragging; }

protected:
    void OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void RestoreOpenedRequests();
    // Every key-down of the dialog's controls; true consumes it.
    bool PreTranslateMessage(QKeyEvent& key, QObject* target);
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // One side's item fields and tree.
    struct Side {
        QTreeWidget* tree = nullptr;
        QLineEdit* name = nullptr;
        QComboBox* type = nullptr;
        QLineEdit* len = nullptr;
        QLineEdit* value = nullptr;
    };
    void CreateControls();
    void CreateSide(Side& side, bool output, int left, int top);
    void FillTree(QTreeWidget* tree, const char* title, ZelRequest* request, std::vector<ZelRecord>& records);
    void ResetTrees();
    // Copies the header fields into the working request (TYPE only for Add).
    void ReadFields(bool withType);
    void ShowFields(const ZelRequest& request);
    ZelItem ReadItem(const Side& side) const;
    void ClearItem(Side& side);
    void ShowItem(Side& side);
    void ChangeItem(Side& side);
    void DeleteItem(Side& side);
    void DeleteRecord(QTreeWidget* tree);
    void EditRecord(Side& side);
    void RenumberRecords(QTreeWidget* tree, std::vector<ZelRecord>& records);
    std::vector<ZelRecord>& Records(QTreeWidget* tree);
    void EndDrag();
    void FreeTrees();

    IZelMainFrame* m_pMainFrame = nullptr;
    CZelRequestMap* m_pMapRequest = nullptr;
    // The definitions as they were when the dialog opened: Cancel puts them back.
    std::map<std::string, ZelRequest> m_mapOpened;
    ZelRequest* m_pLoadRequest = nullptr;
    std::unique_ptr<ZelRequest> m_pWorkRequest;
    int m_bModified = 0;

    // The dictionary drag.
    std::unique_ptr<QLabel> m_pDragImage;
    bool m_bDragging = false;
    QTreeWidget* m_pDragSource = nullptr;
    std::optional<CDictionaryData> m_dragData;

    QComboBox* m_cmbReqType = nullptr;
    QLineEdit* m_editFind = nullptr;
    QTreeWidget* m_listRequest = nullptr;
    QLineEdit* m_editCode = nullptr;
    QLineEdit* m_editName = nullptr;
    QComboBox* m_cmbDest = nullptr;
    QCheckBox* m_chkEncrypt = nullptr;
    QCheckBox* m_chkCert = nullptr;
    QCheckBox* m_chkPrevNext = nullptr;
    QSpinBox* m_spinKeyLen = nullptr;
    QCheckBox* m_chkDictionary = nullptr;
    QTreeWidget* m_treeDictionary = nullptr;
    Side m_in;
    Side m_out;
};
