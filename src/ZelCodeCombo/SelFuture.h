#pragma once
// The futures picker: a frameless tool window ("OPTION TABLE") under the code field listing one
// row per futures product with a button per tradable month, and a filter bar switching between
// all products and the stock futures of one stock. A month button sets the code field's text,
// which selects the contract there, and the window hides; hiding keeps rows, mode and scroll.

#include "PickerCell.h"
#include "SelFutureData.h"

#include <QFont>
#include <QImage>
#include <QPointer>
#include <QWidget>

#include <map>
#include <string>
#include <vector>

class CCodeBox;
class QLineEdit;
class QRadioButton;
class QScrollBar;

class CSelFuture : public QWidget {
public:
    static constexpr int kUnit = 67;
    static constexpr int kPageRows = 18;

    // Builds the data, creates the window in the field's parent window and shows it under the field.
    explicit CSelFuture(CCodeBox* field);

    // Places the window next to the field again and shows it.
    void ShowAgain();

    // Filter bar choices: all products, stock futures, a typed stock number.
    void OnAllProducts();
    void OnStockFutures();
    void OnStockNumber(const std::string& stock);
    void Scroll(int rows);
    void ScrollTo(int top);

    // State and parts, for the tests.
    const CSelFutureData& Data() const { return m_data; }
    int Mode() const { return m_nMode; }
    int TopRow() const { return m_nTopRow; }
    const std::vector<std::string>& Rows() const { return m_rows; }
    const std::vector<BUTTONRECT>& LabelCells() const { return m_labels; }
    // The month buttons of a product's visible row, null when it has none on screen.
    const std::vector<BUTTONRECT>* MonthCells(const std::string& product) const;
    QRadioButton* ModeButton(int mode) const { return mode == 0 ? m_pAll : m_pStock; }
    QLineEdit* StockEdit() const { return m_pStockEdit; }
    QScrollBar* ScrollBar() const { return m_pScroll; }
    QWidget* FilterBar() const { return m_pBar; }
    const QImage& Picture() const { return m_image; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    bool event(QEvent* event) override;

private:
    void BuildFilterBar();
    void Place(int gap);
    void HidePicker();
    void SetFieldText(const std::string& text);
    // The rows of the current mode from the top row, into the picture.
    void Draw();
    std::vector<std::string> RowsOfMode() const;

    QPointer<CCodeBox> m_pField;
    CSelFutureData m_data;
    QFont m_labelFont;
    QFont m_headingFont;
    QImage m_image;
    QWidget* m_pBar = nullptr;
    QRadioButton* m_pAll = nullptr;
    QRadioButton* m_pStock = nullptr;
    QLineEdit* m_pStockEdit = nullptr;
    QScrollBar* m_pScroll = nullptr;

    int m_nMode = 0;
    std::vector<std::string> m_stockProducts;
    std::vector<std::string> m_rows;
    int m_nTopRow = 0;
    std::vector<BUTTONRECT> m_labels;
    std::map<std::string, std::vector<BUTTONRECT>> m_months;
    std::string m_strProduct;
    int m_nPressed = -1;
    std::string m_strPending;
    bool m_bKeptOpen = false;
    bool m_bClosing = false;
};
