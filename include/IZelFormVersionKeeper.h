#pragma once
// The form version keeper "ZelFormVersionKeeper": brings form files up to date against the form
// version table (Data/FormVerTbl.fgx) and downloads master data files in chunks, through the
// communications process (TR "30002"). Loaded by name by the main program, which hands every
// run-mode form to UpdateForms before the form opens. Runs on the UI thread; a call from another
// thread runs there while the caller waits.
//
// Result codes: 3 an XML form (not versioned); 2 up to date; 1 done; 0 nothing done
// (of a form: it is missing and the table does not list it, and the user is told so); -1 the
// server answered with an error (its text is shown); -2 no reply in time; -3 the file could not
// be made, was refused or did not match its signed digest; -4 the local version is unreadable.

#include "IZelBase.h"

#include <string>
#include <vector>

class IZelMainFrame;
class QWidget;

class IZelFormVersionKeeper : public IZelBase {
public:
    // The owner of the progress dialog and the form main frame; always true.
    virtual bool Init(QWidget* parent, IZelMainFrame* frame) = 0;
    virtual int UpdateForms(const std::string& formPath) = 0;
    // The master files in their fixed order; the main program reloads its code tables above 0.
    virtual int DownloadMasterFiles() = 0;
    virtual int DownloadFiles(std::vector<std::string>* fileNames) = 0;
};

extern "C" {
IZelFormVersionKeeper* CreateZelFormVersionKeeper();
void DestroyZelFormVersionKeeper(IZelFormVersionKeeper* keeper);
}
