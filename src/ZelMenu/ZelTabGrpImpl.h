#pragma once
// Tab groups: named lists of screens opened together. The system groups come with the
// installation and are read only; the user's own (CUserTabGrp) are edited and written back.

#include "IZelMenu.h"
#include "IZelTabGrp.h"

#include <memory>
#include <unordered_map>

class CXMLNode;

class CZelTabGrpImpl : public IZelTabGrp {
public:
    CZelTabGrpImpl() = default;
    ~CZelTabGrpImpl() override = default;

    void SetZelMenu(IZelMenu* menu) override;
    int Open(const std::string& name) override;
    CZelTabGrpItem* GetTabGrp(int id) override;
    void Save() override {}
    void AddTabGrp(const std::string&, const std::string&) override {}
    void DeleteTabGrp(int) override {}
    void AddScreen(const std::string&, int) override {}
    void RemoveScreen(const std::string&, int) override {}
    CZelTabGrpItem* GetUserTabGrp(int) override { return nullptr; }
    int IsTabGrpName(const std::string&) override { return 0; }
    const std::vector<int>* GetTabGrpIdList() override { return nullptr; }
    int FindTabGrp(const std::string&) override { return 0; }
    int MoveScreen(const std::string&, const std::string&, int) override { return 0; }

protected:
    CZelTabGrpItem* Find(int id) const;
    ZelMenu* MenuNode(const std::string& code) const;

    IZelMenu* m_pMenu = nullptr;
    std::unordered_map<int, std::unique_ptr<CZelTabGrpItem>> m_mapTabGrp;
    std::string m_strPath;
};

class CUserTabGrp : public CZelTabGrpImpl {
public:
    CUserTabGrp() = default;
    ~CUserTabGrp() override;

    int Open(const std::string& name) override;
    CZelTabGrpItem* GetTabGrp(int) override { return nullptr; }
    void Save() override;
    void AddTabGrp(const std::string& userCode, const std::string& name) override;
    void DeleteTabGrp(int id) override;
    void AddScreen(const std::string& code, int id) override;
    void RemoveScreen(const std::string& code, int id) override;
    CZelTabGrpItem* GetUserTabGrp(int id) override;
    int IsTabGrpName(const std::string& userCode) override;
    const std::vector<int>* GetTabGrpIdList() override;
    int FindTabGrp(const std::string& userCode) override;
    int MoveScreen(const std::string& codeA, const std::string& codeB, int id) override;

    void ReadXML(const CXMLNode& root);
    void WriteXML(std::ostream& file) const;

private:
    std::vector<int> m_arID;
};
