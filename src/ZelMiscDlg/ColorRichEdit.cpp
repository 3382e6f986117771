#include "ZelMiscDlg/ColorRichEdit.h"

#include "MorrChart/analysis/MainNames.h"
#include "ZelCommon/QtColor.h"

#include <QSyntaxHighlighter>
#include <QTextCharFormat>
#include <QTextOption>

#include <cstdlib>

namespace {

// The designed keywords, with Python 3's own added (the formulas are Python 3).
const char* const kKeywords =
    " and assert break class continue def del elif else except exec finally for from global if import in is"
    " lambda map not None or pass print raise range return try while"
    " False True as async await nonlocal with yield ";
const char* const kBuiltins =
    " abs apply callable chr cmp coerce compile complex delattr dir divmod eval execfile filter float getattr"
    " globals group hasattr hash hex id input int intern isinstance issubclass joinfields len list local long"
    " max min match oct open ord pow raw_input reduce reload repr round search setattr setdefault slice str"
    " splitfields unichr unicode tuple type vars xrange zip __import__ c h l o v m d t ";
constexpr int kTabTwips = 288;
constexpr int kTwipsPerInch = 1440;

bool IsWordStart(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u == '_';
}

bool IsWordChar(QChar c) {
    return IsWordStart(c) || (c.unicode() >= '0' && c.unicode() <= '9');
}

bool IsDigit(QChar c) {
    return c.unicode() >= '0' && c.unicode() <= '9';
}

std::u16string_view View(QStringView text, qsizetype from, qsizetype length) {
    return {text.utf16() + from, static_cast<size_t>(length)};
}

// How many characters strtod reads as a number from pos (a digit).
int NumberLength(QStringView line, int pos) {
    char buffer[128];
    int n = 0;
    for (int i = pos; i < line.size() && n < static_cast<int>(sizeof buffer) - 1; ++i) {
        const char16_t u = line[i].unicode();
        if (u >= 128 || u <= ' ') break;
        buffer[n++] = static_cast<char>(u);
    }
    buffer[n] = '\0';
    char* end = nullptr;
    std::strtod(buffer, &end);
    return std::max(1, static_cast<int>(end - buffer));
}

QTextCharFormat Format(COLORREF colour) {
    QTextCharFormat format;
    format.setForeground(zel::ToQColor(colour));
    format.setFontWeight(QFont::Bold);
    return format;
}

class PythonHighlighter : public QSyntaxHighlighter {
public:
    PythonHighlighter(CColorRichEdit& edit) : QSyntaxHighlighter(edit.document()), m_edit(edit) {
        m_formats[CColorRichEdit::kComment] = Format(CColorRichEdit::kCommentColor);
        m_formats[CColorRichEdit::kNumber] = Format(CColorRichEdit::kNumberColor);
        m_formats[CColorRichEdit::kString] = Format(CColorRichEdit::kStringColor);
        m_formats[CColorRichEdit::kKeyword] = Format(CColorRichEdit::kKeywordColor);
        m_formats[CColorRichEdit::kBuiltin] = Format(CColorRichEdit::kBuiltinColor);
        m_formats[CColorRichEdit::kName] = Format(CColorRichEdit::kNameColor);
    }

protected:
    // Only the changed lines come here: strings and comments never run past their line.
    void highlightBlock(const QString& text) override {
        m_spans.clear();
        m_edit.Tokenize(text, m_spans);
        for (const CColorRichEdit::Span& span : m_spans)
            setFormat(span.start, span.length, m_formats[span.token]);
    }

private:
    CColorRichEdit& m_edit;
    std::vector<CColorRichEdit::Span> m_spans;
    QTextCharFormat m_formats[CColorRichEdit::kName + 1];
};

} // namespace

CColorRichEdit::CColorRichEdit(QWidget* parent) : QPlainTextEdit(parent) {
    AddWords(kKeywords, kKeyword);
    AddWords(kBuiltins, kBuiltin);
    std::string names;
    for (const std::string& name : morr::MainFunctionNames())
        names += name + ' ';
    AddNames(names);
    setTabChangesFocus(false);
    m_pHighlighter = new PythonHighlighter(*this);
}

CColorRichEdit::~CColorRichEdit() = default;

void CColorRichEdit::AddWords(const std::string& list, Token token) {
    for (const QString& word : QString::fromStdString(list).split(u' ', Qt::SkipEmptyParts))
        m_words.emplace(word.toStdU16String(), token);
}

void CColorRichEdit::AddNames(const std::string& names) {
    AddWords(names, kName);
}

bool CColorRichEdit::IsKeyword(const QString& word) const {
    return Classify(View(word, 0, word.size())) == kKeyword;
}
bool CColorRichEdit::IsBuiltin(const QString& word) const {
    return Classify(View(word, 0, word.size())) == kBuiltin;
}
bool CColorRichEdit::IsName(const QString& word) const {
    return Classify(View(word, 0, word.size())) == kName;
}

// Words are matched with their case.
CColorRichEdit::Token CColorRichEdit::Classify(std::u16string_view word) const {
    const auto found = m_words.find(word);
    return found == m_words.end() ? kPlain : found->second;
}

void CColorRichEdit::ColorAll() {
    m_pHighlighter->rehighlight();
}

std::vector<CColorRichEdit::Span> CColorRichEdit::Tokenize(QStringView line) const {
    std::vector<Span> spans;
    Tokenize(line, spans);
    return spans;
}

void CColorRichEdit::Tokenize(QStringView line, std::vector<Span>& spans) const {
    const int size = static_cast<int>(line.size());
    int i = 0;
    while (i < size) {
        const QChar c = line[i];
        if (c == u'#') {
            spans.push_back({i, size - i, kComment});
            break;
        }
        if (c == u'"' || c == u'\'') {
            const int close = static_cast<int>(line.indexOf(c, i + 1));
            const int end = close < 0 ? size : close + 1;
            spans.push_back({i, end - i, kString});
            i = end;
        } else if (IsDigit(c)) {
            const int length = NumberLength(line, i);
            spans.push_back({i, length, kNumber});
            i += length;
        } else if (IsWordStart(c)) {
            int end = i + 1;
            while (end < size && IsWordChar(line[end])) ++end;
            const Token token = Classify(View(line, i, end - i));
            if (token != kPlain) spans.push_back({i, end - i, token});
            i = end;
        } else {
            ++i;
        }
    }
}

void SetEditorFormat(CColorRichEdit& edit) {
    QFont font(QStringLiteral("Verdana"));
    font.setPointSize(10);
    font.setBold(false);
    edit.setFont(font);
    edit.document()->setDefaultFont(font);
    edit.setTabStopDistance(static_cast<double>(kTabTwips) * edit.logicalDpiX() / kTwipsPerInch);
}
