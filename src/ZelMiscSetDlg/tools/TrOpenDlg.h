#pragma once
// "TrOpenDlg": a small dialog for a screen code of at most four characters (a label, the field,
// OK and Cancel), read back under "TRCODE". The fourth character typed closes it as OK; Enter or
// OK takes a shorter code.

#include "ZelMiscDlg/ZelDialog.h"

class QLineEdit;

class CTrOpenDlg : public CZelDialog {
public:
    static constexpr int kCodeLength = 4;

    CTrOpenDlg();

    // "TRCODE": the code typed so far (after a cancel too). Any key answers 1; others leave
    // the text alone.
    int GetValueString(const std::string& key, std::string& value) override;

protected:
    void OnInitDialog() override;

private:
    void OnCodeChanged(const QString& text);

    QLineEdit* m_editCode;
    std::string m_strCode;
};
