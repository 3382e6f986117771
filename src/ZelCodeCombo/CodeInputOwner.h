#pragma once
// What the code box, its popup list and the name label need of the code input that owns them,
// so that the stock input and the futures and option input share these parts.

#include <string>

class CACListWnd;
class CCodeBox;
class QFont;
class QKeyEvent;
class QMouseEvent;
class QWidget;

class ICodeInputOwner {
public:
    virtual ~ICodeInputOwner() = default;
    virtual CCodeBox* Box() const = 0;
    virtual CACListWnd* ACList() const = 0;
    virtual const QFont* ControlFont() = 0;
    // The text of the drop-down row whose item data is data.
    virtual std::string DrawListItem(int data) const = 0;
    virtual void OnEditChange() = 0;
    // A text set into the box from outside (pickers, menus, drops, SETTOP, the popup).
    virtual void OnSetText(const std::string& text) = 0;
    // The current drop-down row was chosen.
    virtual void OnListSelect() = 0;
    // A key or mouse message of the box or its edit field; true when it was used up.
    virtual bool PreTranslateKey(QKeyEvent* event) = 0;
    virtual bool PreTranslateMouse(QWidget* source, QMouseEvent* event) = 0;
};
