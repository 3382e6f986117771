#pragma once
// The component's three dialogs, laid out in dialog units of their font: the password of a PFX
// file (202), the change of that password (203) and the confirmation of a signature (201).
// OK of a password dialog is enabled only while every box holds at least the minimum length;
// a box takes no more than the maximum. Texts are Qt text here; the prompter converts.

#include "BRDurododideATL/BRCapiApi.h"

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// The range rule of every password dialog: a bound of 0 or less is its default (4, 16), and
// max < min swaps them.
ZEL_BRCAPI_API void NormalizePasswordRange(int& min, int& max);

class ZEL_BRCAPI_API CPasswordDlg : public QDialog {
public:
    static constexpr int IDD = 202;
    explicit CPasswordDlg(QWidget* parent = nullptr);
    void SetRange(int min, int max);
    // Caption and label in place of the resource texts.
    void SetTexts(const QString& caption, const QString& label);
    QString Password() const;

private:
    void UpdateOk();

    QLabel* m_label;
    QLineEdit* m_edit;
    QPushButton* m_ok;
    int m_min = 4;
};

class ZEL_BRCAPI_API CChangePasswordDlg : public QDialog {
public:
    static constexpr int IDD = 203;
    explicit CChangePasswordDlg(QWidget* parent = nullptr);
    void SetRange(int min, int max);
    // Caption and the labels of the old, new and repeated password boxes.
    void SetTexts(const QString& caption, const QString& oldLabel, const QString& newLabel, const QString& retryLabel);
    // For a file that gets its first password: the old password's row goes.
    void HideOldPassword();
    QString OldPassword() const;
    QString NewPassword() const;
    QString Confirmation() const;

private:
    void UpdateOk();

    QLabel* m_labels[3];
    QLineEdit* m_edits[3];
    QPushButton* m_ok;
    int m_min = 4;
    bool m_askOld = true;
};

class ZEL_BRCAPI_API CSignConfirmDlg : public QDialog {
public:
    static constexpr int IDD = 201;
    explicit CSignConfirmDlg(QWidget* parent = nullptr);
    void SetTexts(const QString& content, const QString& serial, const QString& commonName, const QString& notBefore,
                  const QString& notAfter);

private:
    QPlainTextEdit* m_content;
    QLineEdit* m_fields[4];
};
