#pragma once
// The PDF file under the report writer: pages of an exact size in points (72 per inch) with y
// measured from the top, texts in the report's Traditional Chinese face, and lines. Fonts are
// embedded (subset, with their Unicode map), so every viewer shows the Chinese texts and text
// extraction finds them.

#include <QFile>
#include <QFont>

#include <filesystem>
#include <memory>

class QPainter;
class QPdfWriter;
class QString;

class CPdfDocument {
public:
    // The face that Big5 reports are drawn in, found through the installation's font aliases.
    static constexpr const char* kReportFace = "PMingLiU";
    // The size used before a layout sets one.
    static constexpr int kDefaultFontSize = 10;

    CPdfDocument();
    ~CPdfDocument();
    CPdfDocument(const CPdfDocument&) = delete;
    CPdfDocument& operator=(const CPdfDocument&) = delete;

    // Creates (or empties) the file, readable by its owner only; false when it cannot.
    bool Create(const std::filesystem::path& path);
    // Appends a page of width x height points and draws on it from now on.
    void AddPage(int width, int height);
    void SetFontSize(int size);
    // The text's top at y (its baseline one ascent below).
    void DrawText(int x, int y, const QString& text);
    void DrawLine(int x1, int y1, int x2, int y2, int width);
    // Finishes the document and closes the file; false when it could not be written whole.
    bool Close();

private:
    QFile m_file;
    std::unique_ptr<QPdfWriter> m_writer;
    std::unique_ptr<QPainter> m_painter;
    QFont m_font;
};
