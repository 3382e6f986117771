#pragma once
// The menu module: reads a menu file into a node tree, builds the window menu from it, and
// answers which screens the user may open and how many windows of each.

#include "MenuIds.h"
#include "IZelMenu.h"

#include <array>
#include <unordered_map>

class CXMLNode;
class QWidget;

class CZelMenuImpl : public IZelMenu {
public:
    CZelMenuImpl() = default;
    ~CZelMenuImpl() override;

    void SetFileName(const std::string& name) override;
    void Open() override;
    ZelMenu* GetMenuItemByID(int id) override;
    ZelMenu* GetMenuItemByCode(const std::string& code) override;
    void SetMenu(QMenuBar* menu) override;
    void SetUserRight(const uint32_t* rights, int allowFutures) override;
    void SetCheckMode(int on) override;
    ZelMenu* GetRootMenu() override;
    int IsItemAllowed(ZelMenu* node) override;
    int IsUserScreenCode(const std::string& code) override;
    int IsSpecialUser() override;
    int IsLocalScreenCode(const std::string& code) override;
    void LoadScreenSet() override;

    static void FreeMenuNode(ZelMenu* node);
    void BuildMenu(QWidget* menu, ZelMenu* node, int position);
    void ReadMenuXML(const CXMLNode& element, ZelMenu* parent);
    void LoadMenuFile();
    void ReadScreenSet(const CXMLNode& root);

private:
    zelmenu::CIdHolder m_idHolder;
    void ReadNodeAttrs(const CXMLNode& element, ZelMenu* node);

    std::string m_strPath;
    ZelMenu* m_pRoot = nullptr;
    std::array<uint32_t, 4> m_dwRight{};
    std::unordered_map<std::string, ZelMenu*> m_mapCode;
    std::unordered_map<uint16_t, ZelMenu*> m_mapID;
    QMenuBar* m_pMenu = nullptr;
    int m_bRightKnown = 0;
    int m_bFutures = 0;
    int m_bCheckMode = 0;
};
