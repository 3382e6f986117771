#pragma once
// The test channel's commands on a plain dialog of the dialogs library shown modally over the
// client (target "modal"): its controls are found by their resource numbers, which the dialogs
// give their windows as object names.
//   set modal ID TEXT      types into an edit or a text box, chooses a combo entry
//   click modal ID         clicks a button (run from the event loop: it may end the dialog)
//   text modal ID          a label's, edit's or button's text; a list's rows, tab-separated;
//                          "(disabled)" before it when the control is off

#include <string>
#include <vector>

class QWidget;

namespace testchannel {

// The modal dialog on top that is not a form dialog, or null.
QWidget* ModalLibraryDialog();

// Runs COMMAND on the dialog; args are the command's words after it (target, id, text).
std::string RunOnDialog(QWidget& dialog, const std::string& command, const std::vector<std::string>& args);

} // namespace testchannel
