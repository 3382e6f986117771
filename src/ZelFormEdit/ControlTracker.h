#pragma once
// The form editor's selection: the controls a click can hit, in hit-test order (index 0 is
// tested first), and the selected ones in the order they were selected, the last being the
// primary control. Its own rectangle is the group rectangle of a move and the rubber band.
// It owns no control: the form does.

#include "ZelCtrls/RectTracker.h"
#include "ZelFormEdit/FormEditApi.h"

#include <QPointer>
#include <QWidget>

#include <cstddef>
#include <vector>

class IZelControl;

class ZEL_FORMEDIT_API CControlTracker : public CRectTracker {
public:
    // Tracker styles: the primary control shows handles, the other selected ones a border.
    static constexpr unsigned kPrimaryStyle = hatchedBorder | resizeOutside;
    static constexpr unsigned kSecondaryStyle = hatchedBorder;

    // Empties both lists and keeps the window in which tracking takes place.
    void ResetTracker(QWidget* window);
    void ClearLists();
    QWidget* GetWindow() const { return m_pWnd; }

    // The control's tracker rectangle is refreshed from its "RECT" as it enters the list.
    void AddControl(IZelControl* control);
    void InsertControl(std::size_t index, IZelControl* control);
    // Out of the trackable list only; the selection is the caller's.
    void RemoveControl(IZelControl* control);

    // 1 when the control was added to the selection (it becomes the primary), 0 when it was
    // already selected or null. Every selected control but the last then shows only a border.
    int SelectControl(IZelControl* control);
    // Clears the selected flag of every trackable control and empties the selection; the
    // previous selection size.
    std::size_t DeselectAll();

    const std::vector<IZelControl*>& GetTrackable() const { return m_arrTrackable; }
    std::vector<IZelControl*>& GetSelection() { return m_arrSelection; }

private:
    QPointer<QWidget> m_pWnd;
    std::vector<IZelControl*> m_arrTrackable;
    std::vector<IZelControl*> m_arrSelection;
};
