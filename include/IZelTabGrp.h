#pragma once
// The system tab groups and the user's own (modules "ZelTabGrp" and "UserTabGrp" of the menu
// library): screens opened together.

#include "IZelBase.h"

#include <string>
#include <vector>

class IZelMenu;

// One tab group: screens opened together.
struct CZelTabGrpItem {
    int m_nID = 0;
    std::string m_strName;
    std::vector<std::string> m_arTRCode;
    std::string m_strUserTRCode; // user groups: the screen number that opens it
};

// The system tab groups ("ZelTabGrp") and the user's own ("UserTabGrp").
class IZelTabGrp : public IZelBase {
public:
    virtual void SetZelMenu(IZelMenu* menu) = 0;
    // 1 on success.
    virtual int Open(const std::string& name) = 0;
    // System groups; null for the user object.
    virtual CZelTabGrpItem* GetTabGrp(int id) = 0;
    // The user object only; the system groups are never written.
    virtual void Save() = 0;
    virtual void AddTabGrp(const std::string& userCode, const std::string& name) = 0;
    virtual void DeleteTabGrp(int id) = 0;
    virtual void AddScreen(const std::string& code, int id) = 0;
    virtual void RemoveScreen(const std::string& code, int id) = 0;
    virtual CZelTabGrpItem* GetUserTabGrp(int id) = 0;
    // The id of the group with this user screen code, 0 when none.
    virtual int IsTabGrpName(const std::string& userCode) = 0;
    virtual const std::vector<int>* GetTabGrpIdList() = 0;
    virtual int FindTabGrp(const std::string& userCode) = 0;
    // Swaps two screens of a group: 0, or -1 when nothing changed.
    virtual int MoveScreen(const std::string& codeA, const std::string& codeB, int id) = 0;
};
