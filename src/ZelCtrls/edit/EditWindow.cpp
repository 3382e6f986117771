#include "EditWindow.h"

#include "ZelCommon/paint/ReadOnlyFace.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QValidator>

namespace {

QString ApplyCase(const QString& text, int caseMode) {
    if (caseMode == 1) return text.toUpper();
    if (caseMode == 2) return text.toLower();
    return text;
}

// Converts typed text to the letter case and refuses growth beyond the limit; a text set
// longer than the limit by the control itself stays acceptable.
class CEditLimitValidator : public QValidator {
public:
    CEditLimitValidator(QLineEdit* edit, IEditHost* host, const CEditLimits& limits)
        : QValidator(edit), m_pHost(host), m_limits(limits) {
        // The window's text is already the candidate while it is validated; the size before
        // the edit is kept here.
        connect(edit, &QLineEdit::textChanged, this, [this](const QString& text) { m_nSize = text.size(); });
    }

    State validate(QString& input, int&) const override {
        if (m_limits.caseMode != 0) input = ApplyCase(input, m_limits.caseMode);
        if (m_limits.maxLen > 0 && input.size() > m_limits.maxLen && input.size() > m_nSize) {
            m_pHost->EditMaxText();
            return Invalid;
        }
        return Acceptable;
    }

private:
    qsizetype m_nSize = 0;
    IEditHost* m_pHost;
    CEditLimits m_limits;
};

// The window's own menu pastes and cuts through the control.
void RouteMenu(QMenu* menu, IEditHost* host) {
    for (QAction* action : menu->actions()) {
        if (action->objectName() == QLatin1String("edit-paste")) {
            QObject::disconnect(action, &QAction::triggered, nullptr, nullptr);
            QObject::connect(action, &QAction::triggered, menu, [host] { host->EditPaste(); });
        } else if (action->objectName() == QLatin1String("edit-cut")) {
            QObject::disconnect(action, &QAction::triggered, nullptr, nullptr);
            QObject::connect(action, &QAction::triggered, menu, [host] { host->EditCut(); });
        }
    }
}

} // namespace

QString CEditAccess::Text(const QWidget* window) {
    if (auto* line = qobject_cast<const QLineEdit*>(window)) return line->text();
    if (auto* text = qobject_cast<const QPlainTextEdit*>(window)) return text->toPlainText();
    return {};
}

void CEditAccess::SetText(QWidget* window, const QString& text) {
    if (auto* line = qobject_cast<QLineEdit*>(window)) {
        // Not validated, and beyond any typing limit, as the platform sets window text.
        const int limit = line->maxLength();
        line->setMaxLength(std::max(limit, static_cast<int>(text.size())));
        line->setText(text);
        line->setMaxLength(limit);
    } else if (auto* edit = qobject_cast<QPlainTextEdit*>(window)) {
        edit->setPlainText(text);
    }
}

void CEditAccess::SelectAll(QWidget* window) {
    if (auto* line = qobject_cast<QLineEdit*>(window)) {
        line->selectAll();
    } else if (auto* edit = qobject_cast<QPlainTextEdit*>(window)) {
        edit->selectAll();
        edit->ensureCursorVisible();
    }
}

void CEditAccess::SetReadOnly(QWidget* window, bool readOnly) {
    if (auto* line = qobject_cast<QLineEdit*>(window))
        line->setReadOnly(readOnly);
    else if (auto* edit = qobject_cast<QPlainTextEdit*>(window))
        edit->setReadOnly(readOnly);
    zel::ShowReadOnlyFace(*window, readOnly);
}

// ---- single line ----

CLineEditWnd::CLineEditWnd(IEditHost* host, const CEditLimits& limits) : m_pHost(host), m_limits(limits) {
    // Platform edit windows take no dragged text; drops between controls go through the form.
    setAcceptDrops(false);
    if (limits.maxLen > 0 || limits.caseMode != 0) setValidator(new CEditLimitValidator(this, host, limits));
    connect(this, &QLineEdit::textChanged, this, [this] { m_pHost->EditChanged(); });
}

void CLineEditWnd::PlainPaste() {
    if (m_limits.maxLen <= 0 || isReadOnly()) {
        QLineEdit::paste();
        return;
    }
    // One line, as the window would take it.
    QString pasted = QApplication::clipboard()->text().section(QLatin1Char('\n'), 0, 0);
    pasted.remove(QLatin1Char('\r'));
    const qsizetype kept = text().size() - selectedText().size();
    const qsizetype room = std::max<qsizetype>(0, m_limits.maxLen - kept);
    const bool cut = pasted.size() > room;
    pasted.truncate(room);
    if (!pasted.isEmpty()) insert(pasted);
    if (cut) m_pHost->EditMaxText();
}

void CLineEditWnd::keyPressEvent(QKeyEvent* event) {
    if (!m_pHost->EditKeyPress(event)) QLineEdit::keyPressEvent(event);
}
void CLineEditWnd::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    m_pHost->EditFocus(true);
}
void CLineEditWnd::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    m_pHost->EditFocus(false);
}
void CLineEditWnd::mouseReleaseEvent(QMouseEvent* event) {
    QLineEdit::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton) m_pHost->EditClick();
}
void CLineEditWnd::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = createStandardContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    RouteMenu(menu, m_pHost);
    menu->popup(event->globalPos());
}

// ---- multi-line ----

CTextEditWnd::CTextEditWnd(IEditHost* host, const CEditLimits& limits) : m_pHost(host), m_limits(limits) {
    setAcceptDrops(false);
    connect(this, &QPlainTextEdit::textChanged, this, [this] { m_pHost->EditChanged(); });
}

bool CTextEditWnd::Admit(QString& text) {
    text = ApplyCase(text, m_limits.caseMode);
    if (m_limits.maxLen <= 0) return true;
    const QTextCursor cursor = textCursor();
    const qsizetype kept = toPlainText().size() - (cursor.selectionEnd() - cursor.selectionStart());
    const qsizetype room = std::max<qsizetype>(0, m_limits.maxLen - kept);
    if (text.size() <= room) return true;
    text.truncate(room);
    m_pHost->EditMaxText();
    return !text.isEmpty();
}

void CTextEditWnd::keyPressEvent(QKeyEvent* event) {
    if (m_pHost->EditKeyPress(event)) return;
    const QString typed =
        event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ? QString("\n") : event->text();
    const bool printable = !typed.isEmpty() && (typed == "\n" || typed.at(0).isPrint()) &&
                           !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    if (!printable || isReadOnly() || (m_limits.maxLen <= 0 && m_limits.caseMode == 0)) {
        QPlainTextEdit::keyPressEvent(event);
        return;
    }
    QString text = typed;
    if (Admit(text)) insertPlainText(text);
}

void CTextEditWnd::insertFromMimeData(const QMimeData* source) {
    if (!source || !source->hasText()) return;
    QString text = source->text();
    if (Admit(text)) insertPlainText(text);
}

void CTextEditWnd::focusInEvent(QFocusEvent* event) {
    QPlainTextEdit::focusInEvent(event);
    m_pHost->EditFocus(true);
}
void CTextEditWnd::focusOutEvent(QFocusEvent* event) {
    QPlainTextEdit::focusOutEvent(event);
    m_pHost->EditFocus(false);
}
void CTextEditWnd::mouseReleaseEvent(QMouseEvent* event) {
    QPlainTextEdit::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton) m_pHost->EditClick();
}
void CTextEditWnd::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = createStandardContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    RouteMenu(menu, m_pHost);
    menu->popup(event->globalPos());
}
