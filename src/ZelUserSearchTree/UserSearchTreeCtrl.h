#pragma once
// The form control "ZelUserSearchTreeCtrl": one tree of the user's saved search conditions
// (Data/UserDef/SystemTrading/Search/*.xml), the user's strategies with their formulas
// (Data/UserDef/SystemTrading/Strategy/*.xml) and the shipped strategies
// (Data/SystemTrading/Strategy/*.fgx). Choosing an item with a script puts it in PYTHON as a
// condition ("_ret_val_ = " before its last line) and fires SYSTEMCHANGE, a double click fires
// LOADSYSTEM; SAVE and DELETE write and remove search conditions. Texts are engine text.

#include "ZelCtrls/ZelControl.h"

#include <map>
#include <string>

class QTreeWidget;
class QTreeWidgetItem;

class CUserSearchTreeCtrl : public CZelControl {
public:
    // Icons of the strip, by position.
    enum : int { kTopImage = 0, kTopSelImage = 1, kSearchImage = 2, kFormulaImage = 3 };
    // Item texts show at most this many bytes of a file's title.
    static constexpr size_t kShownTitleBytes = 59;

    static CDefaultMap& ClassDefaults();
    static std::string SearchDir();
    // The script as a condition: "_ret_val_ = " at the start of its last line that holds more
    // than blanks and line ends.
    static std::string MarkLastLine(const std::string& script);

    CUserSearchTreeCtrl();
    ~CUserSearchTreeCtrl() override;

    bool CreateControl(int id, QWidget* parent) override;
    void InitControl(const CXMLNode& node) override;
    void Update() override;
    bool IsWindowless() const override { return false; }

    std::string getPython(const std::string& name) const;
    void setPython(const std::string& name, const std::string& value);
    // "name,script": writes the search condition <name>.xml and rebuilds the tree.
    void Save(const std::string& name, const std::string& argument);
    // Deletes the selected search condition after asking.
    void Delete(const std::string& name, const std::string& argument);

    QTreeWidget* GetTree() const { return m_pTree; }
    // The item's name as the events hand it out.
    static std::string ItemName(const QTreeWidgetItem* item);

private:
    void BuildTree();
    void RebuildTree();
    void AddStrategy(QTreeWidgetItem* parent, const std::string& title, const std::string& path, bool keepUnread);
    QTreeWidgetItem* AddItem(QTreeWidgetItem* parent, const std::string& title, int image, int selImage);
    QTreeWidgetItem* SelectedItem() const;
    void OnNotify(QTreeWidgetItem* item, const char* event);

    std::map<const QTreeWidgetItem*, std::string> m_mapScript;
    QTreeWidget* m_pTree = nullptr;
    std::string m_strPython;
    bool m_bBuilding = false;
};
