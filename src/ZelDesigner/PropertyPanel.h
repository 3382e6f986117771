#pragma once
// The property list of the selected control (the form's when none is selected), in the order
// the control registered its properties. An edit asks the design view for an undo snapshot and
// then writes the property; a property that names a designer dialog (a data set) gets a button
// that runs that dialog on the control, as does a tab control's page list ("TabCtrlListSet").

#include "DesignView.h"

#include <QPointer>
#include <QTableWidget>

#include <string>

class IZelControl;

class CPropertyPanel : public QTableWidget {
public:
    explicit CPropertyPanel(QWidget* parent = nullptr);

    // The view's control of that name, or its form when the name is empty or unknown; a null
    // view empties the list.
    void ShowControl(CDesignView* view, const std::string& controlName);
    // A property the editor changed (the keyboard moving a control).
    void UpdateValue(const std::string& name, const std::string& value);
    // Every row's value read again from the control.
    void ReloadValues();
    // The control shown, looked up by its name every time: the form may have destroyed the
    // one shown last (a delete, a cut, an undo).
    IZelControl* Control() const;
    // Writes a property as an edit of its row does.
    void EditValue(const std::string& name, const std::string& value);
    // Runs the designer dialog the property names, on the control.
    void RunSetDialog(const std::string& name);

private:
    void Refresh();
    void OnItemChanged(QTableWidgetItem* item);
    int RowOf(const std::string& name) const;

    // Null once the view is closed.
    QPointer<CDesignView> m_pView;
    // Empty for the form itself.
    std::string m_strControl;
    bool m_bFilling = false;
};
