#pragma once
// The option chain picker: a modal dialog with the market's option products in a list and the
// chosen product's chain as a grid (calls left, strikes in the middle, puts right, one column
// per expiry, with the weekly series beside the months of "TXO" and "OTX"). A click on a cell
// sets the code field's text, which selects the option there, and closes the dialog.

#include "OptionChain.h"
#include "PickerCell.h"

#include <QDialog>
#include <QFont>
#include <QImage>
#include <QPointer>

#include <array>
#include <string>
#include <vector>

class CCodeBox;
class QLineEdit;
class QRadioButton;
class QScrollBar;
class QTreeWidget;
class QTreeWidgetItem;

class OptionDialog : public QDialog {
public:
    // field: the code field that receives the pick; the dialog is its child window.
    explicit OptionDialog(CCodeBox* field);
    ~OptionDialog() override;

    // Builds the chain data of the market; called once, before DoModal.
    void SetMarket(const std::string& market);
    int DoModal();

    // The dialog's state and parts, for the tests.
    const COptionChain& Chain() const { return m_chain; }
    const std::string& CurrentProduct() const { return m_strProduct; }
    int TopRow() const { return m_nTopRow; }
    int VisibleRows() const { return m_nVisibleRows; }
    int TotalRows() const { return m_nTotalRows; }
    int ColumnCount() const { return m_nColumns; }
    int Mode() const { return m_nMode; }
    const std::vector<BUTTONRECT>& Cells() const { return m_cells; }
    // The heading rectangles of the call (put) month columns and weekly columns, area coordinates.
    const std::array<CRect, kExpirySlots>& MonthColumns(bool call) const {
        return call ? m_callMonths : m_putMonths;
    }
    const std::vector<CRect>& WeeklyColumns(bool call) const { return call ? m_callWeeks : m_putWeeks; }
    // The texts of the weekly headings, call side then put side, left to right.
    const std::vector<std::string>& WeeklyHeadings(bool call) const {
        return call ? m_callWeekTexts : m_putWeekTexts;
    }
    QWidget* Area() const { return m_pArea; }
    QTreeWidget* ProductList() const { return m_pList; }
    QScrollBar* ScrollBar() const { return m_pScroll; }
    QLineEdit* CodeEdit() const { return m_pCodeEdit; }
    QRadioButton* ModeButton(int mode) const { return mode == 0 ? m_pAll : m_pStock; }
    const QImage& Picture() const { return m_image; }

    // The heading of an expiry slot (YYMM): the month, or year and month for "RTO" and "RHO";
    // and the heading under "履約價".
    QString MonthHeading(const std::string& slot) const;
    QString StrikeHeading() const;

    // Scroll bar codes as the scroll messages carry them.
    enum { SB_LINEUP, SB_LINEDOWN, SB_PAGEUP, SB_PAGEDOWN, SB_THUMBPOSITION, SB_THUMBTRACK };
    void OnVScroll(int code, int position);

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildControls();
    void OnInitDialog();
    void FillList(const std::vector<std::string>& products);
    void OnAllClicked();
    void OnStockClicked();
    void OnCodeChange();
    void OnProductChanged(QTreeWidgetItem* item);
    // The strike list of the current product, the centred top row and the scroll bar.
    void ShowProduct();
    void SetScrollBar();
    void PickCell(int x, int y);

    void DrawChain();
    void DrawHeadings(QPainter& painter);
    void DrawStrikes(QPainter& painter);
    void DrawCells(QPainter& painter, bool call);
    void MakeCell(QPainter& painter, const CRect& heading, int row, const std::string& code, bool call);
    // The weekly products that have columns, in the put side's order (the call side reverses it).
    std::vector<std::string> WeeklyOrder() const;

    QPointer<CCodeBox> m_pField;
    COptionChain m_chain;
    QFont m_listFont;
    QFont m_gridFont;
    QRadioButton* m_pAll = nullptr;
    QRadioButton* m_pStock = nullptr;
    QLineEdit* m_pCodeEdit = nullptr;
    QTreeWidget* m_pList = nullptr;
    QWidget* m_pArea = nullptr;
    QScrollBar* m_pScroll = nullptr;
    QImage m_image;
    bool m_bInitialised = false;

    int m_nMode = 0;
    std::string m_strProduct;
    int m_nTopRow = 0;
    int m_nVisibleRows = 0;
    int m_nTotalRows = 0;
    int m_nColumns = kExpirySlots;
    std::array<CRect, kExpirySlots> m_callMonths{};
    std::array<CRect, kExpirySlots> m_putMonths{};
    std::vector<CRect> m_callWeeks;
    std::vector<CRect> m_putWeeks;
    std::vector<std::string> m_callWeekTexts;
    std::vector<std::string> m_putWeekTexts;
    std::vector<BUTTONRECT> m_cells;
};
