#include "ScreenRelease.h"

#include "IZelForm.h"
#include "IZelScript.h"
#include "ZelCommon/script/ScriptCallScope.h"

#include <QPointer>
#include <QWidget>

namespace screens {
bool PutOffDeletionUnderScriptCall(QWidget& frame, IZelForm* form) {
    if (!zel::ScriptCallRunning()) return false;
    frame.hide();
    if (form) zel::UnregisterClosedForm(*form);
    zel::ReleaseOutsideScriptCalls(&frame, [doomed = QPointer<QWidget>(&frame), form] {
        // The screen's close event runs in its teardown, with its engine naming it again.
        if (IZelScript* script = form ? form->GetFormScript() : nullptr) script->SetOwner(form);
        delete doomed.data();
    });
    return true;
}
} // namespace screens
