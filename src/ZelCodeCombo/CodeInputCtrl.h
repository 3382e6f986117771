#pragma once
// What the stock code input and the futures and option code input have in common: the code box
// with its auto-complete list and name label, the two bound form variables, the row height and
// code length, the current code and name, the selection event and the SETTOP broadcast to the
// other inputs of the virtual screen.

#include "CodeBox.h"
#include "CodeInputOwner.h"
#include "CodeNameText.h"
#include "ZelCtrls/ZelControl.h"

#include <QPointer>

#include <memory>
#include <string>
#include <vector>

class CACListWnd;
class IZelFormVar;
class QKeyEvent;
class QLabel;
class QMouseEvent;

class CCodeInputCtrl : public CZelControl, public ICodeInputOwner {
public:
    ~CCodeInputCtrl() override;

    // IZelControl, over the windows the input has.
    void Redraw() override;
    void ChangeScale(double xScale, double yScale) override;
    CRect GetWndRect() const override;
    void ReposWindow() override;
    void DeleteFormVar(const std::string& formVarName) override;
    void setFont(const std::string& name, const CFormFont& font) override;

    // Properties.
    int getItemHeight(const std::string&) const { return m_nItemHeight; }
    void setItemHeight(const std::string&, int height) { m_nItemHeight = height; }
    int getMaxLen(const std::string&) const { return m_nMaxLen; }
    void setMaxLen(const std::string&, int maxLen) { m_nMaxLen = maxLen; }
    std::string getFormVar(const std::string& name) const;
    void setFormVar(const std::string& name, const std::string& formVar);
    std::string getFormVarMarket(const std::string& name) const;
    void setFormVarMarket(const std::string& name, const std::string& formVar);

    // ICodeInputOwner
    CCodeBox* Box() const override { return m_pBox; }
    CACListWnd* ACList() const override { return m_pACList.get(); }
    const QFont* ControlFont() override { return m_font.toCFont(); }
    // Mouse messages of the box and its edit field drag the current code out; true when used up.
    bool PreTranslateMouse(QWidget* source, QMouseEvent* event) override;

    // Parts and state, for the parts themselves and for tests.
    CCodeNameText* NameText() const { return m_pNameText; }
    const std::string& CurrentCode() const { return m_strCurCode; }
    const std::string& CurrentName() const { return m_strCurName; }
    int MaxLen() const { return m_nMaxLen; }

protected:
    explicit CCodeInputCtrl(int maxLen);

    // The input's windows that exist, the box first.
    virtual std::vector<QWidget*> Windows() const = 0;
    // Places the box and the windows beside it inside the control's rectangle.
    virtual void Layout() = 0;
    // Whether a selection is sent to the other inputs.
    virtual bool BroadcastsSetTop() const { return true; }
    // Whether a press in the text part starts its drag now that the mouse moved by `moved`;
    // may prepare the field for the drag.
    virtual bool DragMayStart(const QPoint& moved) = 0;

    // The width of the small buttons: a scroll bar's.
    static int ThumbWidth();
    // Sorts the codes byte-wise, so that every lookup is a binary search; the names go along.
    static void SortByCode(std::vector<std::string>& codes, std::vector<std::string>& names);
    // The row height after scaling.
    int ScaledItemHeight() const;
    // Makes the code box the control's window.
    CCodeBox* AttachBox(int id, QWidget* parent);
    // A new auto-complete list under the box over the given lists.
    void CreateAutoCompleteList(const std::vector<std::string>* codes, const std::vector<std::string>* names);
    // The box's rows are the codes, each row's data its index; the drop-down is at least
    // minWidth wide, or twenty of sample.
    void FillBoxRows(const std::vector<std::string>& codes, int minWidth, char sample);
    // A key the open auto-complete list uses, or Ctrl+C/V/X in the edit field; true when used up.
    bool ListOrClipboardKey(QKeyEvent* event);
    // The label shows the current name.
    void ShowName();
    // The form variables take the current code and marketValue, then the event runs.
    void FireCodeEvent(const std::string& event, const std::string& marketValue);
    void SendSetTop();
    // "RESET": no code, an empty label, empty form variables and an empty box.
    void ResetSelection();

    int m_nItemHeight = 22;
    int m_nMaxLen;
    IZelFormVar* m_pFormVar = nullptr;
    IZelFormVar* m_pFormVarMarket = nullptr;
    std::string m_strCurCode;
    std::string m_strCurName;

    QPointer<CCodeBox> m_pBox;
    QPointer<CCodeNameText> m_pNameText;
    std::unique_ptr<CACListWnd> m_pACList;

private:
    // The box without its drop button, in box coordinates.
    bool InTextPart(const QPoint& boxPoint) const;
    // The image goes; a release outside the text part drops the code on the window under it.
    void EndDrag(const QPoint& globalPoint);

    // A broadcast of this control is under way: the answers coming back must not send again.
    bool m_bBroadcasting = false;
    // A left press in the text part arms a drag; the drag itself has its picture and the
    // window whose cursor it changed.
    bool m_bArmed = false;
    QPoint m_ptDown;
    std::unique_ptr<QLabel> m_pDragImage;
    QPointer<QWidget> m_pDragSource;
};
