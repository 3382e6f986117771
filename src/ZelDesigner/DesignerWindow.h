#pragma once
// The designer's main window: the forms being designed as MDI children, a palette of the
// control registry's types, the property list, and the file, edit and mode commands.

#include <QMainWindow>
#include <QPointer>

#include <string>

class CDesignView;
class CPropertyPanel;
class IZelMainFrame;
class QAction;
class QListWidget;
class QMdiArea;
class QMdiSubWindow;

class CDesignerWindow : public QMainWindow {
public:
    explicit CDesignerWindow(IZelMainFrame* frame);
    ~CDesignerWindow() override;

    // A new empty form; null when the frame makes no editor form.
    CDesignView* NewForm();
    // The form file in a new child; null after the reader's message.
    CDesignView* OpenForm(const std::string& path);
    // Asks for a screen code ("TrOpenDlg") and opens Form/<code>.xml.
    CDesignView* OpenByCode();
    // Save to the child's file (Save As when it has none); false after a message.
    bool Save(CDesignView* view);
    bool SaveAs(CDesignView* view, const std::string& path);
    CDesignView* ActiveView() const;
    void Activate(CDesignView* view);

    // The request generator over every definition of the installation; after OK the frame
    // writes what was added, changed or deleted. False when nothing was written.
    bool RunRequestGenerator();
    // The format dialog on the "FORMAT" of the control in the property list; OK writes it back.
    // A control without one gets the dialog to try formats on, and nothing is written. False
    // when nothing was written.
    bool RunFormatString();
    // The description texts of the active form's file ("FormInfoDlg"); false when nothing was
    // saved (no form file yet, or cancelled).
    bool RunFormInformation();
    // The menu tree editor ("SetLevel") on Data/ZelMenu.xml (media 1) or Data/ZelMenuDKS.xml
    // (media 2), at the active form's screen; afterwards the main menu is read again. False
    // when nothing was saved.
    bool RunMenuEditor(int media);
    // The real-time packets of the active form's requests ("RTDataSetDlg"), after an undo
    // snapshot. False when nothing changed (no form, or cancelled).
    bool RunRealtimeData();
    // Reads the main menu, in which the screen list dialog finds screens, when a menu file is
    // there: no main window reads it in the designer.
    void LoadMainMenu();

    // The repository of saved controls ("Rep" beside the form folder), through the designer
    // dialog "RepositoryDlg". Save writes the active form's selected controls as a small form
    // where the dialog places the new entry; insert pastes an entry's controls into the active
    // form as a paste does; edit renames, moves and deletes entries. False when nothing changed.
    bool SaveToRepository();
    bool InsertFromRepository();
    void EditRepository();
    // "Query Select..." on the active form; after "Set Up RealTime" the real-time data dialog
    // follows. False when cancelled or not run.
    bool QuerySelect();
    // "Extra FormVar..." on the active form; false when cancelled or not run.
    bool ExtraFormVars();
    // "Reference Colors..." on the active form; false when cancelled or not run.
    bool ReferenceColors();
    // The request log viewer over the same definitions, modeless; an open one comes to the
    // front instead of a second. Null when the designer dialogs make none.
    QWidget* OpenRequestLog();

    // The palette's type as a new control of the active form, at the next free place.
    void AddControl(const std::string& type);
    CPropertyPanel& Properties() { return *m_pProperties; }
    QListWidget& Palette() { return *m_pPalette; }
    // The active form's variables, dragged onto its controls.
    QListWidget& FormVariables() { return *m_pFormVars; }

protected:
    // Every form is closed first; one that stays open (its save cancelled) keeps the window.
    void closeEvent(QCloseEvent* event) override;

private:
    CDesignView* AddView(CDesignView* view);
    // Moves and, where it must, shrinks a form's frame so that it lies wholly inside the area.
    void FitInArea(QMdiSubWindow& child) const;
    void MakeCommands();
    void UpdateCommands();
    void OnViewActivated();
    void ShowFormVariables();
    // Every request definition of the installation into the frame, once.
    void ReadAllRequests();
    // Runs a designer dialog on the active form with an undo snapshot, kept when the form
    // changed. `answer` takes what the dialog gives under any key. False when it is cancelled,
    // or missing (said in a message).
    bool RunFormDialog(const char* name, int* answer = nullptr);

    IZelMainFrame* m_pFrame;
    QMdiArea* m_pArea;
    QListWidget* m_pPalette;
    CPropertyPanel* m_pProperties;
    QListWidget* m_pFormVars;
    QAction* m_pLayoutMode = nullptr;
    QAction* m_pControlMode = nullptr;
    // The definitions are read once: a second read would drop the marks of a cancelled run of the
    // request generator.
    bool m_bRequestsRead = false;
    QPointer<QWidget> m_pRequestLog;
};
