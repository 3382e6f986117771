#pragma once
// The PDF report writer: reads a layout of sections (TOP, HEAD, BODY, FOOT, TAIL) and items
// (texts, form-variable values, lines, skips, font sizes) and writes a paginated report from a
// form's variables. BODY repeats once per row; a page breaks before any item that would reach
// the foot area, with the foot drawn at the bottom and the head again at the top.
//
// Use: construct, SetZelForm, Open, SetPageSize, WriteToFile. One object writes one report.
// Coordinates are points with y from the top of the page; texts never move the position, only
// SKIP items and page breaks do.

#include "ZelPDF/ZelPDFApi.h"
#include "ZelPDF/ZelPDFItems.h"

#include <memory>
#include <string>
#include <vector>

class CPdfDocument;
class CXMLNode;
class IZelForm;

class ZEL_PDF_API CZelPDFImpl {
public:
    using CItems = std::vector<std::unique_ptr<CZelPDFBase>>;

    CZelPDFImpl();
    virtual ~CZelPDFImpl();
    CZelPDFImpl(const CZelPDFImpl&) = delete;
    CZelPDFImpl& operator=(const CZelPDFImpl&) = delete;

    // The form whose variables the layout names; set before Open.
    void SetZelForm(IZelForm* form);
    // Reads the layout file (or its .fgx twin); false, after a message, when it cannot.
    bool Open(const std::string& path);
    // 0 portrait, 1 landscape; another value shows "Invalid paper size" and changes nothing.
    void SetPageSize(long orient);
    // Writes the report: 1 when written, 0 (after "can not create pdf") when not.
    long WriteToFile(const char* path);

    // The steps of writing.
    void NewPage();
    void ReadXML(const CXMLNode& root);
    void ProcessXML(const CXMLNode& section, CItems& items);
    void ProcessTop();
    void ProcessHead();
    void ProcessBody();
    void ProcessTail();
    void ProcessFoot();
    // Draws the items of a section for one row; a paged section breaks pages as it goes.
    void ProcessCommand(const CItems& items, int row, bool paged);
    void ProcessText(const CZelPDFText& item);
    void ProcessFormVar(const CZelPDFFormVar& item, int row);
    void ProcessLine(const CZelPDFLine& item);
    void ProcessSkip(const CZelPDFSkip& item);
    void ProcessFont(const CZelPDFFont& item);

    int GetOrient() const { return m_nOrient; }
    int GetPageCount() const { return m_nPage; }
    int GetBodyCount() const { return m_nBodyCount; }
    // How often the report's font size actually changed (FONT items that set a new size).
    int GetFontChanges() const { return m_nFontChanges; }

private:
    // Draws a text with its top at the current position plus top; a negative x counts from
    // the right edge.
    void DrawAt(int x, int top, const std::string& text);
    // BODY's COUNT: "#n" or the name of a form variable whose size it takes.
    void ReadBodyCount(const std::string& count);

    IZelForm* m_pZelForm = nullptr;
    std::unique_ptr<CPdfDocument> m_pDoc;
    int m_nOrient = 0;
    int m_nPageHeight = 841;
    int m_nPageWidth = 594;
    int m_nCurY = 10;
    int m_nPage = 0;
    int m_nFontSize = 0;
    int m_nFootSize = 0;
    int m_nBodyCount = 1;
    int m_nFontChanges = 0;
    CItems m_arrTop;
    CItems m_arrHead;
    CItems m_arrBody;
    CItems m_arrFoot;
    CItems m_arrTail;
};
