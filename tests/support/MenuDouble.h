#pragma once
// A main menu that knows the screen codes a test gives it; codes in the forbidden set are known
// but not allowed to the user.

#include "IZelMenu.h"

#include <map>
#include <set>
#include <string>

class CMenuDouble : public IZelMenu {
public:
    void SetFileName(const std::string&) override {}
    void Open() override {}
    ZelMenu* GetMenuItemByID(int) override { return nullptr; }
    ZelMenu* GetMenuItemByCode(const std::string& code) override {
        auto it = items.find(code);
        return it == items.end() ? nullptr : &it->second;
    }
    void SetMenu(QMenuBar*) override {}
    void SetUserRight(const uint32_t*, int) override {}
    void SetCheckMode(int) override {}
    ZelMenu* GetRootMenu() override { return nullptr; }
    int IsItemAllowed(ZelMenu* node) override { return node && !forbidden.count(node->m_strTRCode); }
    int IsUserScreenCode(const std::string&) override { return 0; }
    int IsSpecialUser() override { return 0; }
    int IsLocalScreenCode(const std::string&) override { return 0; }
    void LoadScreenSet() override {}

    // A screen of the menu: its code, display name and form file.
    void Add(const std::string& code, const std::string& name, const std::string& file = {}) {
        ZelMenu& node = items[code];
        node.m_strTRCode = code;
        node.m_strName = name;
        node.m_strFile = file;
        node.m_nType = ZM_FORM;
    }

    std::map<std::string, ZelMenu> items;
    std::set<std::string> forbidden;
};
