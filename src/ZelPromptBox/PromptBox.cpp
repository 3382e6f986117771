#include "PromptBox.h"
#include "QtTranslations.h"

#include "ZelCommon/system/Prompt.h"
#include "ZelCommon/system/PromptEscape.h"
#include "ZelCommon/text/QtText.h"

#include <QApplication>
#include <QMessageBox>

namespace {

struct ButtonId {
    QMessageBox::StandardButton button;
    int id;
};

constexpr ButtonId kButtons[] = {
    {QMessageBox::Ok, zel::IDOK},       {QMessageBox::Cancel, zel::IDCANCEL}, {QMessageBox::Abort, zel::IDABORT},
    {QMessageBox::Retry, zel::IDRETRY}, {QMessageBox::Ignore, zel::IDIGNORE}, {QMessageBox::Yes, zel::IDYES},
    {QMessageBox::No, zel::IDNO},
};

QMessageBox::StandardButtons ButtonsOf(uint32_t flags) {
    switch (flags & 0x0F) {
    case zel::MB_OKCANCEL:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case zel::MB_ABORTRETRYIGNORE:
        return QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore;
    case zel::MB_YESNOCANCEL:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case zel::MB_YESNO:
        return QMessageBox::Yes | QMessageBox::No;
    case zel::MB_RETRYCANCEL:
        return QMessageBox::Retry | QMessageBox::Cancel;
    default:
        return QMessageBox::Ok;
    }
}

QMessageBox::Icon IconOf(uint32_t flags) {
    switch (flags & 0xF0) {
    case zel::MB_ICONERROR:
        return QMessageBox::Critical;
    case zel::MB_ICONQUESTION:
        return QMessageBox::Question;
    case zel::MB_ICONWARNING:
        return QMessageBox::Warning;
    case zel::MB_ICONINFORMATION:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

// A box shows a readable detail: the first lines and the last one (where a traceback names its
// error), each cut to a line's width, whatever the text brought along.
constexpr qsizetype kShownLines = 12;
constexpr qsizetype kLineWidth = 200;

QString CutLine(const QString& line) {
    return line.size() <= kLineWidth ? line : line.left(kLineWidth) + QChar(0x2026);
}

QString Readable(const QString& text) {
    QStringList lines = text.split(QLatin1Char('\n'));
    bool cut = lines.size() > kShownLines + 1;
    for (QString& line : lines) {
        if (line.size() <= kLineWidth) continue;
        line = CutLine(line);
        cut = true;
    }
    if (!cut) return text;
    if (lines.size() > kShownLines + 1) {
        // The last line with text is the reason of an error report.
        qsizetype last = lines.size() - 1;
        while (last > kShownLines && lines[last].trimmed().isEmpty())
            --last;
        QStringList kept = lines.mid(0, kShownLines);
        kept << QString(QChar(0x2026)) << lines[last];
        lines = kept;
    }
    return lines.join(QLatin1Char('\n'));
}

}  // namespace

std::unique_ptr<QMessageBox> CPromptBox::Make(const std::string& text, const std::string& caption, uint32_t flags,
                                              QWidget* parent) {
    const QString shown = Readable(flags & zel::MB_UTF8TEXT ? QString::fromUtf8(text) : zel::ToQString(text));
    auto box = std::make_unique<QMessageBox>(IconOf(flags), zel::ToQString(caption), shown, ButtonsOf(flags), parent);
    // Closing the box answers as the platform's box does; a box without such a button refuses
    // Escape and its close box.
    const QMessageBox::StandardButtons buttons = ButtonsOf(flags);
    const int escape = zel::EscapeAnswer(flags);
    for (const ButtonId& b : kButtons)
        if (b.id == escape && (buttons & b.button)) box->setEscapeButton(b.button);
    return box;
}

int CPromptBox::Run(QMessageBox& box) {
    box.exec();
    QMessageBox::StandardButton chosen = box.standardButton(box.clickedButton());
    for (const ButtonId& b : kButtons) {
        if (b.button == chosen)
            return b.id;
    }
    return zel::IDCANCEL;
}

void CPromptBox::Install() {
    zel::InstallQtTranslations();
    CPrompt::SetHandler([](const std::string& text, const std::string& caption, uint32_t flags) {
        std::unique_ptr<QMessageBox> box = Make(text, caption, flags, QApplication::activeWindow());
        return Run(*box);
    });
}
