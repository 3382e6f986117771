#pragma once
// The grid form control: a form control and a grid engine in one object. Form files, the
// designer and scripts drive it by property names (CELL[c1,r1,c2,r2].ATTR for single cells and
// blocks), its window is the engine's window, and its CONTROL element carries CELL children for
// the cells a designer changed.

#include "GridCtrl.h"
#include "ZelCtrls/ZelControl.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

class CGridCellBase;
class IZelFormVar;

// One attribute a CELL element of the form file gave a cell, kept so that per-user layouts can
// put the designed cell settings back.
struct CDefAttrItem {
    std::string m_strAttr;  // the child element's name
    std::string m_strName;  // CELL[c1,r1,c2,r2].NAME
    std::string m_strValue; // the child's text
};

class ZEL_GRID_API CZelGridCtrl : public CZelControl, public CGridCtrl {
public:
    // The window message that asks the designer to leave cell mode.
    static constexpr unsigned UM_CHANGE_TO_CONTROL_MODE = 3024;
    // Set (a zel::HWND) on a parent window that receives messages through the process's message
    // windows; the designer's form window carries it.
    static constexpr const char* kMsgWindowProperty = "zelMsgWindow";

    CZelGridCtrl();
    ~CZelGridCtrl() override;

    // The class defaults of the control type, shared by every grid of the process.
    static CDefaultMap m_defProperty;

    // IZelControl
    bool CreateControl(int id, QWidget* parent) override;
    void InitControl(const CXMLNode& node) override;
    void WriteData(std::ostream& file, int depth) override;
    bool IsWindowless() const override { return false; }
    // Repaints the grid; filling cells from the bound form variables joins with the binding.
    void Update() override;
    void ChangeScale(double xScale, double yScale) override;
    void DeleteFormVar(const std::string& formVarName) override;
    void setFont(const std::string& name, const CFormFont& font) override;
    bool ReadDataHook(const CXMLNode& node) override;
    using CZelControl::WriteDataHook;
    // Writes the CELL elements of every modified cell; the property is not used.
    virtual bool WriteDataHook(std::ostream& file, const CBaseProperty* property, int depth);

    // Engine side.
    int GetInitRowCount() override { return m_nInitRowCount; }
    IZelForm* GetZelForm() const override { return m_pForm; }
    void ColumnAutoFit() override;
    void ForceChangeToControlMode() override;
    // The forced scroll bars the engine lays out with: the SCROLLBAR property.
    virtual int getScrollBar() { return m_nScrollBar; }

    // Scaling, fitting and rows.
    void ChangeScaleForFooter(double yScale);
    // Stretches the columns to the window width when EXPANDAUTOFIT is on, the window exists
    // and no horizontal scroll bar is forced.
    void ExpandCellFit();
    // Shows the scroll bars of the SCROLLBAR property.
    void ApplyScrollBars();
    // The rows the bound form variables need, without the fixed tail rows.
    int GetGridSizeForAutoResize();
    void SetRestoreFlag(int flag) { m_nRestoreFlag = flag; }
    int GetRestoreFlag() const { return m_nRestoreFlag; }
    bool IsInCreation() const { return m_bInCreation != 0; }
    const std::vector<std::uint16_t>& GetOrgCellWidths() const { return m_arrOrgCellWidth; }

    // Cell addressing: the block of a CELL[c1,r1,c2,r2] key (left = first column, top = first
    // row, right = last column, bottom = last row); all 0 without brackets.
    static CRect GetIndex(const std::string& key);
    // The width at scale 1 of a column from the kept widths; 0 outside the list.
    int getColumnWidth(int index) const;

    // The form file's cells.
    void InitCellProp(int row, int col, bool keep);
    void WriteCellProp(std::ostream& file, const CGridCellBase* cell, const CRect& range, int depth,
                       bool tailRelative);
    void RemoveAllCellProp();
    void RecoverCellProp();
    void ReplaceCellProp(const std::string& source, const std::string& target);
    const std::unordered_map<std::string, std::vector<CDefAttrItem>>& GetDefAttrMap() const {
        return m_mapDefAttr;
    }
    // The user-layout settings check run before writing; 1 when consistent, else 0 after a box.
    int CheckUserSaveProp();

    // Control-level accessors.
    virtual int getCols(const std::string& name) const;
    virtual void setCols(const std::string& name, int value);
    virtual int getRows(const std::string& name) const;
    virtual void setRows(const std::string& name, int value);
    virtual int getFixCols(const std::string& name) const;
    virtual void setFixCols(const std::string& name, int value);
    virtual int getFixRows(const std::string& name) const;
    virtual void setFixRows(const std::string& name, int value);
    virtual int getEditable(const std::string& name) const;
    virtual void setEditable(const std::string& name, int value);
    virtual int getHeaderSort(const std::string& name) const;
    virtual void setHeaderSort(const std::string& name, int value);
    virtual int getListMode(const std::string& name) const;
    virtual void setListMode(const std::string& name, int value);
    virtual CFormColor getGridColor(const std::string& name) const;
    virtual void setGridColor(const std::string& name, const CFormColor& value);
    virtual int getAutoResize(const std::string& name) const;
    virtual void setAutoResize(const std::string& name, int value);
    virtual int getUseRevColor(const std::string& name) const;
    virtual void setUseRevColor(const std::string& name, int value);
    virtual int getNoExport(const std::string& name) const;
    virtual void setNoExport(const std::string& name, int value);
    virtual int getSetLoaded(const std::string& name) const;
    virtual void setSetLoaded(const std::string& name, int value);
    virtual int getSettingByFormSeq(const std::string& name) const;
    virtual void setSettingByFormSeq(const std::string& name, int value);
    virtual std::string getSettingFilename(const std::string& name) const;
    virtual void setSettingFilename(const std::string& name, const std::string& value);
    virtual std::string getCellSortIndex(const std::string& name) const;
    virtual void setCellSortIndex(const std::string& name, const std::string& value);
    virtual std::string getCellWidth(const std::string& name) const;
    virtual void setCellWidth(const std::string& name, const std::string& value);
    virtual int getCellHeight(const std::string& name) const;
    virtual void setCellHeight(const std::string& name, int value);
    virtual CFormColor getOddColor(const std::string& name) const;
    virtual void setOddColor(const std::string& name, const CFormColor& value);
    virtual int getUseOddColor(const std::string& name) const;
    virtual void setUseOddColor(const std::string& name, int value);

    // Cell accessors: the cell at the top-left of the key's block.
    virtual CRect getCellIdx(const std::string& name) const;
    virtual void setCellIdx(const std::string& name, const CRect& value);
    virtual std::string getCellText(const std::string& name) const;
    virtual void setCellText(const std::string& name, const std::string& value);
    virtual int getCellAlign(const std::string& name) const;
    virtual void setCellAlign(const std::string& name, int value);
    virtual CFormColor getCellBgColor(const std::string& name) const;
    virtual void setCellBgColor(const std::string& name, const CFormColor& value);
    virtual CFormColor getCellFgColor(const std::string& name) const;
    virtual void setCellFgColor(const std::string& name, const CFormColor& value);
    virtual std::string getCellForeCond(const std::string& name) const;
    virtual void setCellForeCond(const std::string& name, const std::string& value);
    virtual std::string getCellBackCond(const std::string& name) const;
    virtual void setCellBackCond(const std::string& name, const std::string& value);
    virtual std::string getCellFormVar(const std::string& name) const;
    virtual void setCellFormVar(const std::string& name, const std::string& value);
    virtual std::string getCellDNDFormVar(const std::string& name) const;
    virtual void setCellDNDFormVar(const std::string& name, const std::string& value);
    virtual std::string getCellDNDFormVarEx(const std::string& name) const;
    virtual void setCellDNDFormVarEx(const std::string& name, const std::string& value);
    virtual std::string getCellFormat(const std::string& name) const;
    virtual void setCellFormat(const std::string& name, const std::string& value);
    virtual int getCellStartIdx(const std::string& name) const;
    virtual void setCellStartIdx(const std::string& name, int value);
    virtual int getCellEndIdx(const std::string& name) const;
    virtual void setCellEndIdx(const std::string& name, int value);
    virtual int getCellInc(const std::string& name) const;
    virtual void setCellInc(const std::string& name, int value);
    virtual int getCellIncHorz(const std::string& name) const;
    virtual void setCellIncHorz(const std::string& name, int value);
    virtual int getCellBorder(const std::string& name) const;
    virtual void setCellBorder(const std::string& name, int value);
    virtual int getCellType(const std::string& name) const;
    virtual void setCellType(const std::string& name, int value);
    virtual std::string getCellTypeInfo(const std::string& name) const;
    virtual void setCellTypeInfo(const std::string& name, const std::string& value);
    // Cell type codes: 0 read-only plain cell, 1 plain cell, 2-12 the cell classes of the
    // table; any other class, or no cell, 0.
    virtual int _getCellType(int row, int col) const;
    virtual int _getCellType(const CRect& block) const;
    virtual void _setCellType(const CRect& block, int code);
    virtual std::string getTooltip(const std::string& name) const;
    virtual void setTooltip(const std::string& name, const std::string& value);
    virtual CFormColor getCellTrackColor(const std::string& name) const;
    virtual void setCellTrackColor(const std::string& name, const CFormColor& value);
    virtual std::string getTrackRange(const std::string& name) const;
    virtual void setTrackRange(const std::string& name, const std::string& value);
    virtual int getUseTracking(const std::string& name) const;
    virtual void setUseTracking(const std::string& name, int value);
    virtual int getUseColItemSet(const std::string& name) const;
    virtual void setUseColItemSet(const std::string& name, int value);
    virtual std::string getSaveRow(const std::string& name) const;
    virtual void setSaveRow(const std::string& name, const std::string& value);
    virtual CFormColor getFixedColor(const std::string& name) const;
    virtual void setFixedColor(const std::string& name, const CFormColor& value);
    virtual int getPersistBmp(const std::string& name) const;
    virtual void setPersistBmp(const std::string& name, int value);
    virtual int getD2d(const std::string& name) const;
    virtual void setD2d(const std::string& name, int value);
    virtual int getD2dAntialias(const std::string& name) const;
    virtual void setD2dAntialias(const std::string& name, int value);
    virtual int getD2dTextAntialias(const std::string& name) const;
    virtual void setD2dTextAntialias(const std::string& name, int value);
    virtual int getRTDrawInterval(const std::string& name) const;
    virtual void setRTDrawInterval(const std::string& name, int value);
    virtual int getColResizable(const std::string& name) const;
    virtual void setColResizable(const std::string& name, int value);
    virtual int getRowResizable(const std::string& name) const;
    virtual void setRowResizable(const std::string& name, int value);
    virtual int getExpandFit(const std::string& name) const;
    virtual void setExpandFit(const std::string& name, int value);
    virtual int getQueryResult(const std::string& name) const;
    virtual void setQueryResult(const std::string& name, int value);
    virtual int getUserGridSave(const std::string& name) const;
    virtual void setUserGridSave(const std::string& name, int value);
    virtual int getFixTailRows(const std::string& name) const;
    virtual void setFixTailRows(const std::string& name, int value);
    virtual int getColumnDrag(const std::string& name) const;
    virtual void setColumnDrag(const std::string& name, int value);
    virtual int getShowEffect(const std::string& name) const;
    virtual void setShowEffect(const std::string& name, int value);
    virtual std::string getDDEInfo(const std::string& name) const;
    virtual void setDDEInfo(const std::string& name, const std::string& value);
    virtual int getMultiLine(const std::string& name) const;
    virtual void setMultiLine(const std::string& name, int value);
    virtual int getCellUnsup5(const std::string& name) const;
    virtual void setCellUnsup5(const std::string& name, int value);
    virtual int getCellUpDate(const std::string& name) const;
    virtual void setCellUpDate(const std::string& name, int value);
    virtual int getMouseCapture(const std::string& name) const;
    virtual void setMouseCapture(const std::string& name, int value);
    virtual int getSingleRowSel(const std::string& name) const;
    virtual void setSingleRowSel(const std::string& name, int value);
    virtual int getCellSelected(const std::string& name) const;
    virtual void setCellSelceted(const std::string& name, int value);
    virtual int getCellFormIdx(const std::string& name) const;
    virtual void setCellFormIdx(const std::string& name, int value);

    // Script methods: the key and one argument text.
    virtual void execToExcel(const std::string& name, const std::string& fileName);
    virtual void columnSet(const std::string& name, const std::string& argument);
    virtual void restore(const std::string& name, const std::string& argument);
    virtual void showCol(const std::string& name, const std::string& argument);
    virtual void hideCol(const std::string& name, const std::string& argument);
    virtual void ensureVisible(const std::string& name, const std::string& argument);
    virtual void resetSelRange(const std::string& name, const std::string& argument);
    virtual void saveCodeHistory(const std::string& name, const std::string& argument);

    virtual std::string getDDEFormVar(const std::string& name) const;
    virtual int getSizeTrim(const std::string& name) const;
    virtual void setSizeTrim(const std::string& name, int value);
    virtual void setDDEFormVar(const std::string& name, const std::string& value);
    virtual std::string getOrgRowCol(const std::string& name) const;
    virtual void setOrgRowCol(const std::string& name, const std::string& value);
    virtual void updateCell(const std::string& name, const std::string& argument);
    virtual void updateThis(const std::string& name, const std::string& argument);
    virtual std::string getSelectedRow(const std::string& name) const;
    virtual std::string getSelectedIndex(const std::string& name) const;
    virtual std::string getSelectedArea(const std::string& name) const;
    // The setter of the read-only keys: ignores its value.
    virtual void setDummy(const std::string& name, const std::string& value);
    virtual int getScrollBar(const std::string& name) const;
    virtual void setScrollBar(const std::string& name, int value);

    // What the script methods hand on to the spreadsheet export and the per-user column
    // layouts; the grid itself has nothing to do for them.
    virtual void ToExcel(const std::string& fileName);
    virtual void OnIntrCellSet();
    virtual void RestoreGrid();
    virtual void ShowColumn(int col);
    virtual void HideColumn(int col);

    IZelFormVar* GetDDECodeFormVar() const { return m_pDDECodeFormVar; }
    const std::vector<std::uint16_t>& GetSaveRows() const { return m_arrSaveRow; }

private:
    static int CellTypeCode(const CGridCellBase* cell);
    void RegisterProperties();
    void RegisterEvents();
    // The cell of a key's block, or null.
    CGridCellBase* KeyCell(const std::string& key) const;
    CCellID KeyCellID(const std::string& key) const;
    // After a cell-object setter: the cell counts as designed.
    void MarkModified(const std::string& key);
    IZelFormVar* FindFormVar(const std::string& name) const;
    void ApplyFontToDefaultCells();
    // Timer 1002 at the RTDRAWINTERVAL period, or at the engine's own period for 0.
    void ApplyRTDrawTimer();
    bool IsFormRunMode() const;

    std::vector<std::uint16_t> m_arrCellWidth;
    int m_nScrollBar = 0;
    int m_bAutoResize = 0;
    int m_bUseRevColor = 1;
    int m_bUseColItemSet = 0;
    int m_bExpandAutoFit = 0;
    int m_bQueryResult = 0;
    int m_bUserGridSave = 0;
    int m_nRestoreFlag = 0;
    int m_bInCreation = 0;
    int m_nInitRowCount = 0;
    std::vector<std::uint16_t> m_arrSaveRow;
    int m_bMouseCapture = 0;
    IZelFormVar* m_pDDECodeFormVar = nullptr;
    std::unordered_map<std::string, std::vector<CDefAttrItem>> m_mapDefAttr;
    std::vector<std::uint16_t> m_arrOrgCellWidth;
    int m_bSizeTrim = 1;
    int m_nDefRowHeight = 0;
    int m_bNoExport = 0;
    int m_nRTDrawInterval = 200;
    int m_bSetLoaded = 0;
    int m_bSettingByFormSeq = 0;
    std::string m_strSettingFileName;
};
