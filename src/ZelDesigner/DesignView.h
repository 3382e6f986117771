#pragma once
// One form being designed: the MDI child that is the editor form's window. It hands the form
// the mouse and keys aimed at itself or a control inside it (as window messages, the point in
// its own client coordinates), paints the form, keeps the undo snapshots and opens and saves
// the form's file.

#include "IZelDesignHost.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CMsgWindow;
class CZelFormEdit;
class IZelMainFrame;
class IZelScript;

class CDesignView : public QWidget, public IZelDesignHost {
public:
    // An empty form of the frame (its rectangle 0,0,750,430), or null when the frame makes
    // none.
    CDesignView(IZelMainFrame* frame, QWidget* parent = nullptr);
    ~CDesignView() override;
    CDesignView(const CDesignView&) = delete;
    CDesignView& operator=(const CDesignView&) = delete;

    CZelFormEdit* Form() const { return m_pForm; }
    // Reads the form file (its ".xml", never the ".fgx" twin); false after the reader's message.
    bool OpenFile(const std::string& path);
    // Writes the form to the path (then the file this view edits); false, with the reason in
    // error, leaves any old file as it was.
    bool SaveFile(const std::string& path, std::string& error);
    const std::string& FilePath() const { return m_strPath; }
    bool IsModified() const { return m_bModified; }

    // Layout mode (the mouse and keys edit) or control mode (they reach the controls).
    void SetEditMode(int mode);
    // Back to the last snapshot; false when there is none.
    bool Undo();
    // Forgets the last snapshot, for a command that changed nothing after all: the form is as
    // modified as it was before the snapshot.
    void DropSnapshot();
    std::size_t UndoDepth() const { return m_undo.size(); }
    // The form's file text as it is now.
    std::string WrittenText() const;
    // Every variable of the form as "GROUP.NAME", groups in their order.
    std::vector<std::string> FormVariables() const;
    // A form variable dropped at a point of the view (client coordinates): the control there
    // takes it as its own drop handling says (a grid asks which cells show it).
    void DropFormVariable(const std::string& name, QPoint point);

    // What the window around the view shows: the form changed, the selected control.
    std::function<void()> onChanged;
    std::function<void(const std::string& name)> onSelected;
    std::function<void(const std::string& name, const std::string& value)> onProperty;
    // Saves the form for a close that was asked to; false keeps the view open.
    std::function<bool()> onSave;

    // IZelDesignHost
    void OnDesignChanged() override;
    void OnDesignSelected(const std::string& controlName) override;
    void OnDesignProperty(const std::string& name, const std::string& value) override;
    void OnDesignPushUndo() override;
    void OnDesignUndo() override;

protected:
    // A changed form asks whether to save it first; Cancel (or a failed save) keeps it open.
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Changed();
    void PushSnapshot(std::string text);
    // A control's design command (an entry of its menu, a variable dropped on it) changes the
    // form without asking for a snapshot: the text from before it becomes one when it changed.
    void KeepChangeSince(const std::string& before, std::size_t snapshots);

    IZelMainFrame* m_pFrame;
    IZelScript* m_pScript = nullptr;
    CZelFormEdit* m_pForm = nullptr;
    // Where a grid asks to switch to control mode ("zelMsgWindow" on this window).
    std::unique_ptr<CMsgWindow> m_msgWindow;
    std::vector<std::string> m_undo;
    std::string m_strPath;
    bool m_bModified = false;
    // Whether the form was modified when the last snapshot was taken.
    bool m_bModifiedBeforeSnapshot = false;
};
