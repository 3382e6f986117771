#pragma once
// The hot keys of the user: a key text to a menu screen, fired by a virtual key and a modifier.

#include "IZelMenu.h"
#include "IZelHotKey.h"

class CXMLNode;

class CZelHotKeyImpl : public IZelHotKey {
public:
    CZelHotKeyImpl() = default;
    ~CZelHotKeyImpl() override;

    void Open(const std::string& name) override;
    void Save(const std::string& path) override;
    void SetMainProc(IZelMainProc* mainProc) override;
    void SetZelMenu(IZelMenu* menu) override;
    int ProcessKey(int virtualKey) override;
    std::map<std::string, ZelHotKey*>* GetHotKeyMap() override;
    ZelHotKey* AddHotKey(const std::string& key, int keyCode, int modifier, ZelMenu* node) override;
    int RemoveHotKey(const std::string& key) override;
    int MoveHotKey(const std::string& from, const std::string& to, int keyCode, int modifier) override;

private:
    void Read(const CXMLNode& root);
    void Clear();

    IZelMenu* m_pMenu = nullptr;
    IZelMainProc* m_pMainProc = nullptr;
    std::map<std::string, ZelHotKey*> m_mapHotKey;
    std::string m_strPath;
};
