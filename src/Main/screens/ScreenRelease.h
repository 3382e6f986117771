#pragma once
// Screen frames close with WA_DeleteOnClose. Their deletion can come due while a script call runs
// (a screen closed in the nested loop of a box or a modal dialog of that call: its deletion runs
// in that loop), and would free the screen's form, variables and controls under the call. It then
// waits: the frame hides, its form is unregistered at once, and the frame is deleted once no call
// runs.

class IZelForm;
class QWidget;

namespace screens {
// The frame's deletion came due (its DeferredDelete event): true when it was put off.
bool PutOffDeletionUnderScriptCall(QWidget& frame, IZelForm* form);
} // namespace screens
