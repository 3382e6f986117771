#pragma once
// The code box of the code inputs: an edit field, a drop button and an owner-drawn drop list of
// rows (a row string and an item number each), as a drop-down combo box has them.
// Every text set into the box from outside goes through SetText, which hands it to the owner's
// set-text rules; SetTextPlain is the plain setting those rules fall back to.

#include <QWidget>

#include <string>

class ICodeInputOwner;
class QLineEdit;
class QListWidget;

class CCodeBox : public QWidget {
public:
    explicit CCodeBox(ICodeInputOwner* owner);
    ~CCodeBox() override;

    QLineEdit* Edit() const { return m_pEdit; }
    ICodeInputOwner* Owner() const { return m_pOwner; }

    // The box's text as the edit field holds it (engine text).
    std::string Text() const;
    // A text set into the box by anyone (pickers, drops, the popup): the owner's set-text rules.
    void SetText(const std::string& text);
    // Sets the edit text without any rule and without an edit-change notification.
    void SetTextPlain(const std::string& text);
    void SelectAllText();

    void ClearRows();
    void AddRow(const std::string& text, int data);
    int Count() const;
    int CurSel() const { return m_nCurSel; }
    // Makes a row current and shows its string in the edit field; -1 or out of range: none.
    void SetCurSel(int row);
    std::string RowText(int row) const;
    int RowData(int row) const;
    // The first row whose string equals text exactly, -1 when none.
    int FindStringExact(const std::string& text) const;

    void SetRowHeight(int height);
    int RowHeight() const { return m_nRowHeight; }
    // The field a combo box draws: one row high (the edit field is 6 pixels lower), at most the
    // window's height; the window below it only bounds the dropped list.
    int FieldHeight() const;
    // The text part's frame closes on its own right edge rather than under the drop button.
    void SetTextFrameClosed(bool closed) { m_bTextFrameClosed = closed; }
    void SetDroppedWidth(int width) { m_nDroppedWidth = width; }
    int DroppedWidth() const { return m_nDroppedWidth; }
    // Width of the drop button at the right.
    int ButtonWidth() const;
    bool IsDropped() const;
    void ShowDropDown(bool show);
    QListWidget* DropList() const { return m_pList; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void PlaceEditor();
    // A row chosen in the dropped list.
    void OnDropChoice(int row);

    ICodeInputOwner* m_pOwner;
    QLineEdit* m_pEdit;
    QListWidget* m_pList;
    int m_nCurSel = -1;
    int m_nRowHeight = 22;
    int m_nDroppedWidth = 200;
    bool m_bTextFrameClosed = false;
};
