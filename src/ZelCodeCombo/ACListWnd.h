#pragma once
// The popup list under a code input while the user types: the matches of the typed text among
// the owner's codes and names, shown as "name(code)" rows, chosen by keyboard or mouse. A
// frameless top-level window that never takes activation; it holds the mouse while shown, so a
// click anywhere ends it. The choice reaches the owner only as a text set into its code box.

#include <QWidget>

#include <string>
#include <vector>

class CCodeBox;
class QScrollBar;

class CACListWnd : public QWidget {
public:
    CACListWnd();
    ~CACListWnd() override;

    // Binds the list to its owner box and places the scroll bar.
    void Init(CCodeBox* owner);
    // The owner's parallel code and name lists; the list keeps only indices into them.
    void SetLists(const std::vector<std::string>* codes, const std::vector<std::string>* names);
    void SetRowFont(const QFont* font);
    void SetListWidth(int width) { m_nListWidth = width; }
    int ListWidth() const { return m_nListWidth; }

    // Finds and shows the matches of text; -1 when it hid the list (no owner, empty text).
    int Search(const std::string& text, bool prefix, bool keep);
    void SortMatches();
    // A key while the list is shown; true when it was used.
    bool OnKey(int qtKey);
    // Puts the selected match's code into the owner box when take is set, then hides the list.
    void CloseList(bool take);
    void SelectItem(int row);
    std::string GetItemCode(int row) const;
    std::string GetRowText(int row) const;
    // The row under a point of the window, which also becomes the selected row; -1 for none.
    int HitTest(const QPoint& point);

    bool IsShown() const { return isVisible(); }
    const std::vector<int>& Matches() const { return m_arrMatches; }
    int SelectedRow() const { return m_nSelectedRow; }
    int TopRow() const { return m_nTopRow; }
    int RowsPerPage() const { return m_nRowsPerPage; }
    int RowHeight() const { return m_nRowHeight; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void Hide();
    void ShowOrRepaint();
    void PlaceScrollBar();
    void UpdateScrollBar();
    void SetTopRow(int row);
    int MatchCount() const { return static_cast<int>(m_arrMatches.size()); }
    void EndScrollBarClick();

    int m_nTopRow = 0;
    int m_nRowHeight = 16;
    int m_nListWidth = 200;
    int m_nRowsPerPage = 0;
    int m_nSelectedRow = -1;
    bool m_bScrollBarClick = false;
    const std::vector<std::string>* m_pCodes = nullptr;
    const std::vector<std::string>* m_pNames = nullptr;
    std::vector<int> m_arrMatches;
    QScrollBar* m_pScrollBar = nullptr;
    QFont m_rowFont;
    CCodeBox* m_pOwner = nullptr;
};
