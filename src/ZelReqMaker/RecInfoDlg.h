#pragma once
// "Record Info": whether a record of a request is single or repeated, how a repeated record's
// row count is given and the count's form variable or number. Edits the record only on OK.

#include "ZelReqMaker/ReqMakerApi.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QRadioButton;
struct ZelRecord;

class ZEL_REQMAKER_API CRecInfoDlg : public QDialog {
public:
    static constexpr int kTemplate = 16007;
    static constexpr int kOK = 1;
    static constexpr int kCancel = 2;
    enum : int {
        IDC_SEQUENTIAL = 16135,
        IDC_ARRAY = 16136,
        IDC_LENTYPE = 16137,
        IDC_LEN = 16138,
        IDC_CHANGE = 16139,
    };

    explicit CRecInfoDlg(QWidget* parent = nullptr);

    // The record to edit; the caller keeps it.
    void SetRecord(ZelRecord* record) { m_pRecord = record; }
    // Runs the dialog modally: kOK or kCancel.
    int DoModal();

    void OnInitDialog();
    void OnOK();
    void OnArray();
    void OnSequential();

private:
    void EnableLength(bool enable);

    ZelRecord* m_pRecord = nullptr;
    QRadioButton* m_radioSequential = nullptr;
    QRadioButton* m_radioArray = nullptr;
    QComboBox* m_cmbLenType = nullptr;
    QLineEdit* m_editLen = nullptr;
};
