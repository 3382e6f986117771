#pragma once
// A PDF file as the PDF tools of poppler-utils see it: page sizes, the text of a page laid out,
// the boxes of words, and a page drawn as a PNG.

#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The standard output of the tool; a failure to run it fails the test.
inline QString RunTool(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << " failed: " << process.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

// "Pages" and "Page size" of pdfinfo, as "2 pages 594 x 841 pts".
inline QString PageInfo(const std::string& pdf) {
    const QString info = RunTool("pdfinfo", {QString::fromStdString(pdf)});
    const QString pages = QRegularExpression("Pages:\\s+(\\d+)").match(info).captured(1);
    const QString size = QRegularExpression("Page size:\\s+(\\d+ x \\d+ pts)").match(info).captured(1);
    return pages + " pages " + size;
}

// The text of one page (from 1), laid out as on the page.
inline QString PageText(const std::string& pdf, int page) {
    const QString number = QString::number(page);
    return RunTool("pdftotext", {"-layout", "-f", number, "-l", number, QString::fromStdString(pdf), "-"});
}

struct WordBox {
    QString word;
    double xMin, yMin;
};

// Every word of the page with its left edge and top.
inline std::vector<WordBox> PageWords(const std::string& pdf, int page) {
    const QString number = QString::number(page);
    const QString html = RunTool("pdftotext", {"-bbox", "-f", number, "-l", number, QString::fromStdString(pdf), "-"});
    std::vector<WordBox> words;
    static const QRegularExpression word("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\"[^>]*>([^<]*)</word>");
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const auto match = it.next();
        words.push_back({match.captured(3), match.captured(1).toDouble(), match.captured(2).toDouble()});
    }
    return words;
}
