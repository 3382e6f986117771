#include "DesignerWindow.h"

#include "DesignView.h"
#include "MenuEditorCommand.h"
#include "PropertyPanel.h"

#include "IZelDialog.h"
#include "IZelMainFrame.h"
#include "ZelCommon/files/EnvMgr.h"
#include "ZelCommon/files/ZelPath.h"
#include "ZelCommon/system/Prompt.h"
#include "ZelCommon/text/QtText.h"
#include "ZelCtrlInfo.h"
#include "ZelCtrls/base/ActiveDesignHost.h"
#include "ZelFormEdit/ZelFormEdit.h"
#include "ZelFormEdit/ZelMainFrameEdit.h"
#include "ZelMsg.h"

#include <QActionGroup>
#include <QCloseEvent>
#include <QDockWidget>
#include <QFileDialog>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMimeData>
#include <QStatusBar>

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace {
// Control types are registered from this id on; lower ids are modules.
constexpr int kFirstControlId = 1000;

// The form's variables, dragged as their full names in plain text.
class CFormVarList : public QListWidget {
protected:
    QMimeData* mimeData(const QList<QListWidgetItem*>& items) const override {
        auto* data = new QMimeData;
        if (!items.isEmpty()) data->setText(items.front()->text());
        return data;
    }
};

// A screen code names a file in the Form folder: letters, digits and "_" only.
bool IsPlainCode(const std::string& code) {
    return !code.empty() && std::all_of(code.begin(), code.end(), [](unsigned char c) { return std::isalnum(c) || c == '_'; });
}

// Two spellings of one file ("Form/2109.xml", "form/../Form/2109.xml") name the same form.
std::filesystem::path CanonicalOf(const std::string& path) {
    const std::filesystem::path resolved = CZelPath::Resolve(path);
    std::error_code error;
    std::filesystem::path canonical = std::filesystem::weakly_canonical(resolved, error);
    return error ? resolved : canonical;
}
} // namespace

CDesignerWindow::CDesignerWindow(IZelMainFrame* frame)
    : m_pFrame(frame), m_pArea(new QMdiArea(this)), m_pPalette(new QListWidget), m_pProperties(new CPropertyPanel),
      m_pFormVars(new CFormVarList) {
    setWindowTitle(QStringLiteral("ZelDesigner"));
    // No main client runs here; the frame still loads the colour palette the forms draw with.
    if (m_pFrame) m_pFrame->SetMainWindow(nullptr);
    setCentralWidget(m_pArea);
    m_pArea->setViewMode(QMdiArea::SubWindowView);
    connect(m_pArea, &QMdiArea::subWindowActivated, this, [this] { OnViewActivated(); });

    auto* palette = new QDockWidget(QStringLiteral("Controls"), this);
    palette->setObjectName("palette");
    palette->setWidget(m_pPalette);
    addDockWidget(Qt::LeftDockWidgetArea, palette);
    if (m_pFrame)
        for (const auto& [name, entry] : m_pFrame->GetControlInfo())
            if (entry && entry->m_nID >= kFirstControlId) m_pPalette->addItem(QString::fromStdString(name));
    connect(m_pPalette, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { AddControl(item->text().toStdString()); });

    auto* properties = new QDockWidget(QStringLiteral("Properties"), this);
    properties->setObjectName("properties");
    properties->setWidget(m_pProperties);
    addDockWidget(Qt::RightDockWidgetArea, properties);
    auto* variables = new QDockWidget(QStringLiteral("Form Variables"), this);
    variables->setObjectName("formvars");
    variables->setWidget(m_pFormVars);
    m_pFormVars->setDragEnabled(true);
    addDockWidget(Qt::RightDockWidgetArea, variables);
    MakeCommands();
    UpdateCommands();
    LoadMainMenu();
}

CDesignerWindow::~CDesignerWindow() {
    SetActiveDesignHost(nullptr);
    // The forms go before the frame that made them, without asking again.
    for (QMdiSubWindow* child : m_pArea->subWindowList())
        delete child;
}

void CDesignerWindow::closeEvent(QCloseEvent* event) {
    for (QMdiSubWindow* child : m_pArea->subWindowList()) {
        if (child->isVisible() && !child->close()) {
            event->ignore();
            return;
        }
    }
    event->accept();
}

void CDesignerWindow::MakeCommands() {
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    file->addAction(QStringLiteral("&New"), QKeySequence::New, this, [this] { NewForm(); });
    file->addAction(QStringLiteral("&Open..."), QKeySequence::Open, this, [this] {
        const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Open Form"),
                                                          QString::fromStdString(CEnvMgr::GetFormDir()),
                                                          QStringLiteral("Forms (*.xml)"));
        if (!path.isEmpty()) OpenForm(path.toStdString());
    });
    file->addAction(QStringLiteral("Open by &Code..."), QKeySequence(Qt::CTRL | Qt::Key_T), this, [this] { OpenByCode(); });
    file->addAction(QStringLiteral("&Save"), QKeySequence::Save, this, [this] { Save(ActiveView()); });
    file->addAction(QStringLiteral("Save &As..."), QKeySequence::SaveAs, this, [this] {
        CDesignView* view = ActiveView();
        if (!view) return;
        const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Save Form"),
                                                          QString::fromStdString(CEnvMgr::GetFormDir()),
                                                          QStringLiteral("Forms (*.xml)"));
        if (!path.isEmpty()) SaveAs(view, path.toStdString());
    });
    file->addSeparator();
    file->addAction(QStringLiteral("E&xit"), this, [this] { close(); });

    // The form's own operations, on the active form.
    const auto onForm = [this](auto call) {
        return [this, call] {
            CDesignView* view = ActiveView();
            if (view && view->Form()) call(*view, *view->Form());
        };
    };
    QMenu* edit = menuBar()->addMenu(QStringLiteral("&Edit"));
    edit->addAction(QStringLiteral("&Undo"), QKeySequence::Undo, this, onForm([](CDesignView& view, CZelFormEdit&) { view.Undo(); }));
    edit->addSeparator();
    edit->addAction(QStringLiteral("Cu&t"), QKeySequence::Cut, this, onForm([](CDesignView& view, CZelFormEdit& form) {
        view.OnDesignPushUndo();
        if (!form.ControlCut()) view.DropSnapshot();
    }));
    edit->addAction(QStringLiteral("&Copy"), QKeySequence::Copy, this, onForm([](CDesignView&, CZelFormEdit& form) { form.ControlCopy(); }));
    edit->addAction(QStringLiteral("&Paste"), QKeySequence::Paste, this, onForm([](CDesignView& view, CZelFormEdit& form) {
        view.OnDesignPushUndo();
        if (!form.ControlPaste()) view.DropSnapshot();
    }));
    edit->addAction(QStringLiteral("Paste Into &Tab"), this, onForm([](CDesignView& view, CZelFormEdit& form) {
        view.OnDesignPushUndo();
        if (!form.OnPasteTab()) view.DropSnapshot();
    }));
    edit->addAction(QStringLiteral("&Delete"), this, onForm([](CDesignView&, CZelFormEdit& form) {
        form.PreTranslateKeyDown(zel::VK_DELETE, 0);
    }));

    QMenu* mode = menuBar()->addMenu(QStringLiteral("&Mode"));
    auto* modes = new QActionGroup(this);
    m_pLayoutMode = mode->addAction(QStringLiteral("&Layout"), this, onForm([](CDesignView& view, CZelFormEdit&) {
        view.SetEditMode(CZelFormEdit::kLayoutMode);
    }));
    m_pControlMode = mode->addAction(QStringLiteral("&Control"), this, onForm([](CDesignView& view, CZelFormEdit&) {
        view.SetEditMode(CZelFormEdit::kControlMode);
    }));
    for (QAction* action : {m_pLayoutMode, m_pControlMode}) {
        action->setCheckable(true);
        modes->addAction(action);
    }

    QMenu* tools = menuBar()->addMenu(QStringLiteral("&Tools"));
    tools->addAction(QStringLiteral("Request Generator..."), this, [this] { RunRequestGenerator(); });
    tools->addAction(QStringLiteral("Format String..."), this, [this] { RunFormatString(); });
    tools->addAction(QStringLiteral("Form Information..."), this, [this] { RunFormInformation(); });
    tools->addAction(QStringLiteral("Menu Editor..."), this, [this] { RunMenuEditor(ChooseMenuMedia(this)); });
    tools->addAction(QStringLiteral("Query Select..."), this, [this] { QuerySelect(); });
    tools->addAction(QStringLiteral("Extra FormVar..."), this, [this] { ExtraFormVars(); });
    tools->addAction(QStringLiteral("Request Log..."), this, [this] { OpenRequestLog(); });
    tools->addAction(QStringLiteral("RealTime Data..."), this, [this] { RunRealtimeData(); });
    tools->addAction(QStringLiteral("Reference Colors..."), this, [this] { ReferenceColors(); });

    QMenu* repository = menuBar()->addMenu(QStringLiteral("&Repository"));
    repository->addAction(QStringLiteral("Save to Repository..."), this, [this] { SaveToRepository(); });
    repository->addAction(QStringLiteral("Insert from Repository..."), this, [this] { InsertFromRepository(); });
    repository->addAction(QStringLiteral("Edit Repository..."), this, [this] { EditRepository(); });
}

bool CDesignerWindow::RunRequestGenerator() {
    auto* frame = dynamic_cast<CZelMainFrameEdit*>(m_pFrame);
    if (!frame) return false;
    IZelDialog* dialog = frame->CreateSetDialog("RequestGen");
    if (!dialog) return false;
    ReadAllRequests();
    dialog->SetValuePtr("ZELMAINFRAME", frame);
    const bool ok = dialog->DoModalDlg() == 1;
    frame->DestroySetDialog("RequestGen", dialog);
    return ok && frame->WriteEditedRequests();
}

void CDesignerWindow::ReadAllRequests() {
    if (m_bRequestsRead || !m_pFrame) return;
    m_bRequestsRead = true;
    // One hold per definition: those an open form read already stay when it closes, and a
    // definition is never read twice (which would be reported as a duplicate).
    // A definition's name has at most eight characters: a longer file name (the overseas order
    // button's own file) names none, and asking for its first eight would read another file again.
    for (const std::string& file : CZelPath::List(CEnvMgr::GetRequestDir() + "/*.fgx")) {
        const std::string name = std::filesystem::path(file).stem().string();
        if (name.size() <= 8) m_pFrame->GetRequest(name);
    }
}

bool CDesignerWindow::QuerySelect() {
    ReadAllRequests();
    int realTime = 0;
    if (!RunFormDialog("QuerySelect", &realTime)) return false;
    if (realTime == 1) RunRealtimeData();
    return true;
}

bool CDesignerWindow::ExtraFormVars() {
    return RunFormDialog("MakeFormVar");
}

bool CDesignerWindow::ReferenceColors() {
    return RunFormDialog("SetReferColor");
}

bool CDesignerWindow::RunRealtimeData() {
    return RunFormDialog("RTDataSetDlg");
}

bool CDesignerWindow::RunFormDialog(const char* name, int* answer) {
    CDesignView* view = ActiveView();
    if (!view || !view->Form() || !m_pFrame) return false;
    IZelDialog* dialog = m_pFrame->CreateSetDialog(name);
    if (!dialog) {
        CPrompt::Show(std::string("This installation has no \"") + name + "\" dialog.", "ZelDesigner");
        return false;
    }
    const std::string before = view->WrittenText();
    view->OnDesignPushUndo();
    dialog->SetValuePtr("", static_cast<IZelForm*>(view->Form()));
    const bool ok = dialog->DoModalDlg() == 1;
    if (answer) {
        // The dialog answers with the call's result; the value is not written.
        long unused = 0;
        *answer = dialog->GetValueLong("", unused);
    }
    m_pFrame->DestroySetDialog(name, dialog);
    // Some dialogs change the form at once, whatever button closes them.
    if (view->WrittenText() == before) {
        view->DropSnapshot();
    } else {
        view->OnDesignChanged();
        view->update();
        ShowFormVariables();
    }
    return ok;
}

QWidget* CDesignerWindow::OpenRequestLog() {
    if (m_pRequestLog) {
        m_pRequestLog->raise();
        m_pRequestLog->activateWindow();
        return m_pRequestLog;
    }
    auto* frame = dynamic_cast<CZelMainFrameEdit*>(m_pFrame);
    if (!frame) return nullptr;
    IZelDialog* dialog = frame->CreateSetDialog("RequestLog");
    if (!dialog) return nullptr;
    ReadAllRequests();
    dialog->SetValuePtr("ZELMAINFRAME", frame);
    // A window of its own beside the forms; it deletes itself once closed.
    dialog->DoModalessDlg(this);
    m_pRequestLog = dialog->AsCDialog();
    return m_pRequestLog;
}

CDesignView* CDesignerWindow::AddView(CDesignView* view) {
    if (!view->Form()) {
        delete view;
        return nullptr;
    }
    view->onChanged = [this, view] {
        if (view != ActiveView()) return;
        UpdateCommands();
        m_pProperties->ReloadValues();
    };
    view->onSelected = [this, view](const std::string& name) {
        if (view == ActiveView()) m_pProperties->ShowControl(view, name);
    };
    view->onSave = [this, view] { return Save(view); };
    view->onProperty = [this, view](const std::string& name, const std::string& value) {
        if (view == ActiveView()) m_pProperties->UpdateValue(name, value);
    };
    const QSize size = view->size();
    QMdiSubWindow* child = m_pArea->addSubWindow(view);
    // The size a restore comes back to: the view's own, inside the frame. Maximised before it
    // had one, the frame would restore to its title bar alone.
    child->show();
    child->resize(child->size() - child->widget()->size() + size);
    // Restored, a form larger than the area would put its frame's buttons out of reach (under a
    // dock): the frame comes back inside the area, cutting the form rather than its frame.
    connect(child, &QMdiSubWindow::windowStateChanged, this, [this, child](Qt::WindowStates, Qt::WindowStates now) {
        if (!(now & (Qt::WindowMaximized | Qt::WindowMinimized))) FitInArea(*child);
    });
    child->showMaximized();
    Activate(view);
    return view;
}

void CDesignerWindow::FitInArea(QMdiSubWindow& child) const {
    const QRect area = m_pArea->viewport()->rect();
    QRect place = child.geometry();
    place.setSize(place.size().boundedTo(area.size()));
    place.moveLeft(std::clamp(place.left(), 0, area.width() - place.width()));
    place.moveTop(std::clamp(place.top(), 0, area.height() - place.height()));
    child.setGeometry(place);
}

CDesignView* CDesignerWindow::NewForm() {
    auto* view = new CDesignView(m_pFrame);
    view->setWindowTitle(QStringLiteral("Untitled"));
    return AddView(view);
}

CDesignView* CDesignerWindow::OpenForm(const std::string& path) {
    // A form already open comes forward: a second copy, saved later, would undo the first's edits.
    const std::filesystem::path wanted = CanonicalOf(path);
    for (QMdiSubWindow* child : m_pArea->subWindowList()) {
        auto* open = dynamic_cast<CDesignView*>(child->widget());
        if (open && !open->FilePath().empty() && CanonicalOf(open->FilePath()) == wanted) {
            Activate(open);
            return open;
        }
    }
    auto* view = new CDesignView(m_pFrame);
    if (!view->OpenFile(path)) {
        delete view;
        return nullptr;
    }
    return AddView(view);
}

CDesignView* CDesignerWindow::OpenByCode() {
    IZelDialog* dialog = m_pFrame ? m_pFrame->CreateSetDialog("TrOpenDlg") : nullptr;
    if (!dialog) return nullptr;
    std::string code;
    const bool ok = dialog->DoModalDlg() == 1;
    dialog->GetValueString("TRCODE", code);
    m_pFrame->DestroySetDialog("TrOpenDlg", dialog);
    if (!ok || code.empty()) return nullptr;
    if (!IsPlainCode(code)) {
        CPrompt::Show(code + " is not a screen code");
        return nullptr;
    }
    return OpenForm(CEnvMgr::GetFormDir() + "/" + code + ".xml");
}

bool CDesignerWindow::Save(CDesignView* view) {
    if (!view) return false;
    if (view->FilePath().empty()) {
        const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Save Form"),
                                                          QString::fromStdString(CEnvMgr::GetFormDir()),
                                                          QStringLiteral("Forms (*.xml)"));
        return !path.isEmpty() && SaveAs(view, path.toStdString());
    }
    return SaveAs(view, view->FilePath());
}

bool CDesignerWindow::SaveAs(CDesignView* view, const std::string& path) {
    std::string error;
    if (!view || view->SaveFile(path, error)) {
        if (view) statusBar()->showMessage(QString::fromStdString("Saved " + path), 5000);
        return view != nullptr;
    }
    CPrompt::Show(error);
    return false;
}

CDesignView* CDesignerWindow::ActiveView() const {
    QMdiSubWindow* child = m_pArea->activeSubWindow();
    return child ? dynamic_cast<CDesignView*>(child->widget()) : nullptr;
}

void CDesignerWindow::Activate(CDesignView* view) {
    for (QMdiSubWindow* child : m_pArea->subWindowList())
        if (child->widget() == view) m_pArea->setActiveSubWindow(child);
    OnViewActivated();
}

void CDesignerWindow::OnViewActivated() {
    CDesignView* view = ActiveView();
    SetActiveDesignHost(view);
    m_pProperties->ShowControl(view, {});
    ShowFormVariables();
    UpdateCommands();
}

void CDesignerWindow::ShowFormVariables() {
    m_pFormVars->clear();
    if (CDesignView* view = ActiveView())
        for (const std::string& name : view->FormVariables())
            m_pFormVars->addItem(zel::ToQString(name));
}

void CDesignerWindow::UpdateCommands() {
    CDesignView* view = ActiveView();
    const bool control = view && view->Form() && view->Form()->GetEditMode() == CZelFormEdit::kControlMode;
    m_pControlMode->setChecked(control);
    m_pLayoutMode->setChecked(!control);
    if (view) {
        const QString title = view->FilePath().empty() ? QStringLiteral("Untitled") : QString::fromStdString(view->FilePath());
        view->setWindowTitle(view->IsModified() ? title + QStringLiteral(" *") : title);
    }
}

void CDesignerWindow::AddControl(const std::string& type) {
    CDesignView* view = ActiveView();
    if (!view || !view->Form()) return;
    // Each new control a little below and right of the last one made.
    const int step = 10 * static_cast<int>(view->Form()->GetControls().size() % 20);
    view->OnDesignPushUndo();
    view->Form()->CreateNewControl(type, CRect{20 + step, 20 + step, 120 + step, 45 + step});
    view->OnDesignChanged();
    // The new control is the one selected: its properties show.
    const std::vector<IZelControl*>* selection = view->Form()->GetSelectedControls();
    m_pProperties->ShowControl(view, selection->size() == 1 ? selection->front()->getName("NAME") : std::string());
    view->setFocus();
}

bool CDesignerWindow::RunFormatString() {
    IZelDialog* dialog = m_pFrame ? m_pFrame->CreateSetDialog("FormatString") : nullptr;
    if (!dialog) return false;
    IZelControl* control = m_pProperties->Control();
    std::vector<std::string> names;
    const bool hasFormat = control && control->GetPropertyMap(names).count("FORMAT") > 0;
    std::string format;
    if (hasFormat) control->GetPropA("FORMAT", format);
    dialog->SetValueString("fmt", format);
    const bool ok = dialog->DoModalDlg() == 1 && dialog->GetValueString("fmt", format);
    m_pFrame->DestroySetDialog("FormatString", dialog);
    if (!ok || !hasFormat) return false;
    // As an edit of the row: an undo snapshot first, then the control and its row.
    m_pProperties->EditValue("FORMAT", format);
    return true;
}
