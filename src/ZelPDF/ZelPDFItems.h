#pragma once
// The items of a PDF layout, one per element of a section, with the fields its attributes give
// (0 when absent; a line's width 1).

#include <string>

class IZelFormVar;

enum ZelPDFItemType { PDF_TEXT = 0, PDF_FORMVAR = 1, PDF_LINE = 2, PDF_SKIP = 3, PDF_FONT = 4 };

class CZelPDFBase {
public:
    explicit CZelPDFBase(int type) : m_nType(type) {}
    virtual ~CZelPDFBase() = default;
    CZelPDFBase(const CZelPDFBase&) = delete;
    CZelPDFBase& operator=(const CZelPDFBase&) = delete;

    int m_nType;
};

// A fixed text; "%PAGE%" stands for the page number.
class CZelPDFText : public CZelPDFBase {
public:
    CZelPDFText() : CZelPDFBase(PDF_TEXT) {}
    int m_nX = 0; // LEFT; negative counts from the right edge
    int m_nY = 0; // TOP, below the current position
    std::string m_strText;
    std::string m_strFormat;
};

// The element of a form variable at the body's row.
class CZelPDFFormVar : public CZelPDFBase {
public:
    CZelPDFFormVar() : CZelPDFBase(PDF_FORMVAR) {}
    int m_nX = 0;
    int m_nY = 0;
    std::string m_strName;
    std::string m_strFormat;
    IZelFormVar* m_pFormVar = nullptr; // found when the layout was read; null when the form lacks it
};

class CZelPDFLine : public CZelPDFBase {
public:
    CZelPDFLine() : CZelPDFBase(PDF_LINE) {}
    int m_nX1 = 0; // LEFT
    int m_nX2 = 0; // RIGHT
    int m_nY1 = 0; // TOP
    int m_nY2 = 0; // BOTTOM
    int m_nWidth = 1;
};

// Moves the current position down.
class CZelPDFSkip : public CZelPDFBase {
public:
    CZelPDFSkip() : CZelPDFBase(PDF_SKIP) {}
    int m_nSize = 0;
};

// The font size of the items that follow.
class CZelPDFFont : public CZelPDFBase {
public:
    CZelPDFFont() : CZelPDFBase(PDF_FONT) {}
    int m_nSize = 0;
};
