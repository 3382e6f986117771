#pragma once
// The Python formula editor: comments, strings, numbers, keywords, built-in names and the
// functions of the interpreter's __main__ coloured line by line as the text changes. In a
// dialog, Tab types a tab and Enter a line break.

#include "ZelCommon/ColorRef.h"
#include "ZelMiscDlg/ZelMiscDlgApi.h"

#include <QPlainTextEdit>

#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

class QSyntaxHighlighter;

class ZEL_MISCDLG_API CColorRichEdit : public QPlainTextEdit {
public:
    enum Token { kPlain, kComment, kNumber, kString, kKeyword, kBuiltin, kName };
    struct Span {
        int start;
        int length;
        Token token;
        bool operator==(const Span&) const = default;
    };
    static constexpr COLORREF kCommentColor = 0x008000;
    static constexpr COLORREF kNumberColor = 0x0000FF;
    static constexpr COLORREF kStringColor = 0xFF00FF;
    static constexpr COLORREF kKeywordColor = 0xFF0000;
    static constexpr COLORREF kBuiltinColor = 0x000000;
    static constexpr COLORREF kNameColor = 0x800080;

    // Reads the names of __main__'s functions once, as it is made.
    explicit CColorRichEdit(QWidget* parent = nullptr);
    ~CColorRichEdit() override;

    // The tokens of one line, in order; plain stretches are not listed.
    std::vector<Span> Tokenize(const QString& line) const;
    // Names coloured as functions besides those read from __main__ (space-separated).
    void AddNames(const std::string& names);
    bool IsKeyword(const QString& word) const;
    bool IsBuiltin(const QString& word) const;
    bool IsName(const QString& word) const;
    // Colours the whole text again.
    void ColorAll();

private:
    struct ViewHash {
        using is_transparent = void;
        size_t operator()(std::u16string_view word) const { return std::hash<std::u16string_view>{}(word); }
    };
    // The lists as sets, so looking a word up neither allocates nor scans a list.
    using WordSet = std::unordered_set<std::u16string, ViewHash, std::equal_to<>>;
    static void AddWords(WordSet& set, const std::string& list);
    Token Classify(std::u16string_view word) const;

    WordSet m_setKeywords;
    WordSet m_setBuiltins;
    WordSet m_setNames;
    std::string m_strKeywords;
    std::string m_strBuiltins;
    std::string m_strNames;
    QSyntaxHighlighter* m_pHighlighter;
};

// Tab stops every 288 twips and the editor's Verdana of 10 points, not bold.
ZEL_MISCDLG_API void SetEditorFormat(CColorRichEdit& edit);
