#pragma once
// The file and folder pickers of the script API on QFileDialog. Filters come in the Windows
// form ("Text (*.txt)|*.txt|All Files (*.*)|*.*||") and are turned into Qt's form. Texts are
// engine text (Big5).

#include "../ScriptExport.h"

#include <string>

class QString;
class QWidget;

namespace zel::script {
struct CFileDialogRequest {
    bool save = true;
    std::string fileName; // proposed name, may be empty
    std::string filter;   // Windows form
    std::string folder;   // initial folder, may be empty
};

// The filter of an extension ("fgx" when empty), with or without the all-files entry.
ZEL_SCRIPT_API std::string FileDialogFilter(const std::string& extension, bool allFiles);
// Qt's form of a Windows filter: one "Name (patterns)" per pair, ";;" between them; "*.*"
// becomes "*" so that it also matches names without a dot.
ZEL_SCRIPT_API QString QtFileFilter(const std::string& filter);
// Runs the dialog modally over the parent; the chosen path, or empty when cancelled. Saving
// adds the default suffix "fgx" to a name without one and asks before replacing a file.
std::string RunFileDialog(QWidget* parent, const CFileDialogRequest& request);
// A folder picker titled "Selected:", its lists in Chinese, that shows only folders, with a
// status line (the label "status") giving the path of the folder under selection; the folder, or
// empty. It starts in the folder given (engine text), or where the users' certificates lie when
// that is empty or missing.
std::string RunFolderDialog(QWidget* parent, const std::string& folder);
} // namespace zel::script
