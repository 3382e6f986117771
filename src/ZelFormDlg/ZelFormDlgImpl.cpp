#include "ZelFormDlgImpl.h"

#include "FormDlgStyle.h"
#include "IZelControl.h"
#include "IZelForm.h"
#include "IZelMainFrame.h"
#include "IZelScript.h"
#include "IZelToolBar.h"
#include "ZelCommon/paint/FormColor.h"
#include "ZelCommon/system/Prompt.h"
#include "ZelCommon/paint/QtColor.h"
#include "ZelCommon/script/ScriptCallScope.h"
#include "ZelCommon/text/QtText.h"
#include "ZelFormRButton.h"
#include "ZelQtKey.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>

#include <algorithm>

using namespace formdlg;

namespace {
constexpr size_t kClassNameMax = 511;
} // namespace

CZelFormDlgImpl::CZelFormDlgImpl() {
    // A thin modal dialog is a drop-down of its caller: leaving the application closes it.
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state != Qt::ApplicationActive && m_bThin && m_bModal && m_bWindow) done(-1);
    });
}

CZelFormDlgImpl::~CZelFormDlgImpl() {
    if (m_bWindow) qApp->removeEventFilter(this);
    m_bWindow = false;
    ReleaseForm();
}

int CZelFormDlgImpl::Create(const std::string& formFile, const std::string& caption, IZelMainFrame* frame,
                            const std::vector<std::string>* inArgs, const std::vector<std::string>* styles) {
    ReleaseForm();
    m_strFileName = formFile;
    m_strCaption = caption;
    m_pMainFrame = frame;
    if (frame) {
        m_pForm = frame->CreateForm();
        m_pScript = frame->CreateZelScript();
    }
    if (!m_pForm) {
        if (m_pScript) frame->DestroyZelScript(m_pScript);
        m_pScript = nullptr;
        CPrompt::Show(formFile + " Can not create dilaog box");
        return 0;
    }
    m_pForm->Init(frame, m_pScript, frame->GetZelRealtime(), &frame->GetControlInfo());
    m_pForm->SetZelFormDlg(this);
    m_pForm->SetFileName(formFile);
    SetInArgs(inArgs);
    if (!m_bBarMode && styles) {
        bool thin = false;
        m_dwStyle = StyleOfWords(*styles, thin);
        m_bThin = thin;
    }
    return 1;
}

void CZelFormDlgImpl::SetInArgs(const std::vector<std::string>* args) {
    m_arrInArgs = args ? *args : std::vector<std::string>();
}

void CZelFormDlgImpl::SetOutArgs(const std::vector<std::string>* args) {
    m_arrOutArgs = args ? *args : std::vector<std::string>();
}

void CZelFormDlgImpl::SetCaption(const std::string& caption) {
    m_strCaption = caption;
    setWindowTitle(zel::ToQString(caption));
}

int CZelFormDlgImpl::DoModal(std::vector<std::string>* outArgs) {
    // One nested loop per dialog: a dialog already up (modal or not) is not run again.
    if (m_bWindow || !GetForm()) return -1;
    m_bModal = 1;
    m_pOwner = QApplication::activeWindow();
    QMetaObject::Connection ownerGone;
    if (m_pOwner) {
        // The screen that opened the dialog is going: its script must not resume on a dead form,
        // so the dialog ends first.
        ownerGone = connect(m_pOwner, &QObject::destroyed, this, [this] {
            if (m_bWindow) done(0);
        });
    }
    OnInitDialog(nullptr);
    const int result = exec();
    disconnect(ownerGone);
    DestroyWindow();
    if (outArgs) *outArgs = m_arrOutArgs;
    return result;
}

int CZelFormDlgImpl::DoModeless(QWidget* parent, int hidden) {
    if (m_bWindow) {
        activateWindow();
        setFocus();
        return 1;
    }
    // Closed under a script call: the form waits for its release and is not shown again.
    if (m_bReleaseDue) return 0;
    m_bModal = 0;
    m_bHidden = hidden;
    m_pOwner = parent;
    OnInitDialog(parent);
    setEnabled(true);
    if (!hidden) show();
    return 1;
}

int CZelFormDlgImpl::OpenModeless(QWidget* parent, const std::string& formFile, const std::string& caption,
                                  IZelMainFrame* frame) {
    m_bBarMode = 1;
    Create(formFile, caption, frame, nullptr, nullptr);
    return DoModeless(parent, 0);
}

CRect CZelFormDlgImpl::GetFormRect() {
    return m_pForm ? m_pForm->AsIZelControl()->getRect("RECT") : CRect{};
}

void CZelFormDlgImpl::MoveWindow(int x, int y, int width, int height, int repaint) {
    setGeometry(x, y, width, height);
    if (repaint) update();
}

void CZelFormDlgImpl::SetPosition(int use, int x, int y) {
    m_bPosition = use;
    if (use) {
        m_nX = x;
        m_nY = y;
    }
}

void CZelFormDlgImpl::CloseDialog(int result) {
    if (m_bModal && m_bWindow)
        done(result);
    else
        DestroyWindow();
}

void CZelFormDlgImpl::RunGlobalMessage(const std::string& target, const std::string& value) {
    if (target.empty() || target.front() == '.') {
        CPrompt::Show("Class Name Not defined");
        return;
    }
    const size_t dot = target.find('.');
    const std::string type = target.substr(0, std::min(dot, kClassNameMax));
    const std::string rest = dot == std::string::npos ? std::string() : target.substr(dot + 1);
    if (IZelForm* form = GetForm()) form->RunGlobalMessage(type.c_str(), rest.c_str(), value.c_str());
}

void CZelFormDlgImpl::OnInitDialog(QWidget* parent) {
    const uint32_t style =
        m_bBarMode ? kBarTemplateStyle : kDialogTemplateStyle | (m_dwStyle & ~m_dwRemoveStyle);
    setParent(parent, WindowFlagsOf(style));
    m_bWindow = true;
    qApp->installEventFilter(this);
    if (m_pForm) {
        m_pForm->SetFormWindow(this);
        m_pForm->Open(1);
    }
    PlaceWindow(parent ? parent : m_pOwner.data(), style);
    setWindowTitle(zel::ToQString(m_strCaption));
    if (m_pForm) m_pForm->RunOnLoad();
}

void CZelFormDlgImpl::PlaceWindow(QWidget* parent, uint32_t style) {
    const CRect form = GetFormRect();
    const FrameMetrics frame = FrameMetricsOf(style);
    const QSize outer(form.Width() + 2 * frame.side, form.Height() + 2 * frame.side + frame.caption);
    // The window's own size is the form's; the frame the style asks for comes around it.
    resize(form.Width(), form.Height());
    if (m_bBarMode) {
        move(5, 0);
        return;
    }
    const bool centred = style & DS_CENTER;
    if (m_bPosition) {
        move(m_nX, m_nY);
    } else if (centred) {
        QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
        const QRect work = screen ? screen->availableGeometry() : QRect(0, 0, outer.width(), outer.height());
        move(work.x() + (work.width() - outer.width()) / 2, work.y() + (work.height() - outer.height()) / 2);
    } else if (parent) {
        move(parent->mapToGlobal(QPoint(0, 0)));
    }
    raise();
}

void CZelFormDlgImpl::TryClose() {
    setFocus();
    if (m_pMainFrame && m_pForm) {
        const std::string property = m_pForm->AsIZelControl()->GetControlName() + ".CANCELCLOSING";
        m_pForm->SetProperty(property, "0");
        m_pForm->RunScript("ONCLOSING", "");
        // The script may have closed the dialog itself.
        if (!m_bWindow || !m_pForm) return;
        std::string cancel;
        m_pForm->GetProperty(property, cancel);
        if (cancel == "1") return;
    }
    CloseDialog(0);
}

void CZelFormDlgImpl::DestroyWindow() {
    if (!m_bWindow) return;
    m_bWindow = false;
    qApp->removeEventFilter(this);
    hide();
    if (!zel::ScriptCallRunning()) {
        FinishDestroy();
        return;
    }
    if (m_pForm) zel::UnregisterClosedForm(*m_pForm);
    m_bReleaseDue = true;
    zel::ReleaseOutsideScriptCalls(this, [this] {
        // Released already when the dialog was made again.
        if (m_bReleaseDue) FinishDestroy();
    });
}

void CZelFormDlgImpl::FinishDestroy() {
    ReleaseForm();
    if (!m_bModal && !m_bBarMode) deleteLater();
}

void CZelFormDlgImpl::ReleaseForm() {
    m_bReleaseDue = false;
    if (m_pForm) {
        m_pForm->ClearAll();
        m_pMainFrame->DestroyForm(m_pForm);
    }
    if (m_pScript) m_pMainFrame->DestroyZelScript(m_pScript);
    m_pForm = nullptr;
    m_pScript = nullptr;
}

void CZelFormDlgImpl::paintEvent(QPaintEvent*) {
    if (!m_pForm) return;
    QPainter painter(this);
    if (!findChildren<QWidget*>(Qt::FindDirectChildrenOnly).isEmpty()) {
        std::string text;
        m_pForm->AsIZelControl()->GetPropA("BACKCOLOR", text);
        CFormColor colour;
        colour.fromString(text);
        painter.fillRect(rect(), zel::ToQColor(colour.GetRGBColor()));
        painter.setPen(Qt::black);
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
    m_pForm->OnDraw(&painter);
}

void CZelFormDlgImpl::closeEvent(QCloseEvent* event) {
    event->ignore();
    TryClose();
}

void CZelFormDlgImpl::reject() {
    TryClose();
}

void CZelFormDlgImpl::keyPressEvent(QKeyEvent* event) {
    // In a bar the dialog does not close on Escape: the key goes on to the bar's window.
    if (m_bBarMode && event->key() == Qt::Key_Escape) {
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool CZelFormDlgImpl::OwnsWidget(QObject* object) const {
    if (!object || !object->isWidgetType()) return false;
    auto* widget = static_cast<QWidget*>(object);
    return widget == this || isAncestorOf(widget);
}

bool CZelFormDlgImpl::eventFilter(QObject* watched, QEvent* event) {
    if (!m_bWindow || !m_pForm) return false;
    if (event->type() == QEvent::KeyPress) {
        // A key the focused widget leaves travels up to its parents as the same event; the form
        // sees it once, at the widget it was sent to.
        QWidget* target = QApplication::focusWidget();
        if (watched != (target ? static_cast<QObject*>(target) : static_cast<QObject*>(this))) return false;
        return OwnsWidget(watched) && PreTranslateKey(static_cast<QKeyEvent*>(event));
    }
    return zel::HandRightButtonToForm(*this, watched, event, *m_pForm);
}

bool CZelFormDlgImpl::PreTranslateKey(QKeyEvent* key) {
    zel::MSG msg;
    msg.message = zel::WM_KEYDOWN;
    msg.wParam =
        static_cast<uint64_t>(zel::QtKeyToVirtualKey(key->key(), key->modifiers() & Qt::KeypadModifier));
    if (m_pForm->PreTranslateMessage(&msg)) return true;
    switch (key->key()) {
    case Qt::Key_Home:
        if (key->modifiers() & Qt::ShiftModifier) return false;
        if (IZelToolBar* toolBar = m_pMainFrame ? m_pMainFrame->GetToolBar(0) : nullptr)
            toolBar->FocusTRCombo();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // The controls' own Enter message, never the dialog's default button.
        if (QWidget* focus = QApplication::focusWidget()) {
            QEvent enter(static_cast<QEvent::Type>(UM_RETURN_KEY));
            QCoreApplication::sendEvent(focus, &enter);
        }
        return true;
    case Qt::Key_Escape:
        if (m_bBarMode) return false;
        TryClose();
        return true;
    default:
        return false;
    }
}
