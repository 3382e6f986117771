#pragma once
// The sheet's file dialogs: saving and opening sheet templates and the CSV export. The program
// asks the user with a QFileDialog; tests put a chooser in its place that gets the same request.

#include "MorrChart/MorrChartApi.h"

#include <functional>
#include <string>

class QWidget;

// Texts and paths are engine text.
struct CSheetFileRequest {
    bool save = true;         // a save-as dialog that asks before replacing a file; else an open dialog
    std::string title;
    std::string suffix;       // added to a name typed without an extension
    std::string filter;       // Qt form: "xml (*.xml);;All Files (*)"
    std::string folder;       // where the dialog starts
    std::string fileName;     // the suggested name (or a pattern such as "*.xml")
};

class MORR_CHART_API CSheetFileDialog {
public:
    // Gets the request, gives the chosen path or "" when the user cancelled.
    using Chooser = std::function<std::string(const CSheetFileRequest&)>;
    // Returns the chooser it replaces; an empty one puts the dialog back.
    static Chooser SetChooser(Chooser chooser);
    // Runs the dialog modally over the parent (or the chooser); the chosen path or "".
    static std::string Choose(QWidget* parent, const CSheetFileRequest& request);
};
