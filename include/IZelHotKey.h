#pragma once
// The user's hot keys (module "ZelHotKey" of the menu library): a key with or without Ctrl or
// Shift opens a screen of the main menu.

#include "IZelBase.h"

#include <map>
#include <string>

class IZelMainProc;
class IZelMenu;
struct ZelMenu;

// One hot key of the user's hot-key file.
struct ZelHotKey {
    int m_nKeyCode = 0;         // virtual-key code
    int m_nMod = 0;             // 0 none, 1 Ctrl, 2 Shift
    std::string m_strTRCode;
    std::string m_strKey;       // the key text, its key in the map
    ZelMenu* m_pMenu = nullptr; // not owned; null while this user's menu lacks the screen
};

class IZelHotKey : public IZelBase {
public:
    virtual void Open(const std::string& name) = 0;
    virtual void Save(const std::string& path) = 0;
    virtual void SetMainProc(IZelMainProc* mainProc) = 0;
    virtual void SetZelMenu(IZelMenu* menu) = 0;
    // 1 when the virtual key was a hot key and ran, else 0.
    virtual int ProcessKey(int virtualKey) = 0;
    // Key text to hot key, for the settings dialogs to read and change (entries owned).
    virtual std::map<std::string, ZelHotKey*>* GetHotKeyMap() = 0;
    // The settings page changes the map only through these, so that records are made and freed
    // in this module. Puts the screen of a menu node on a key without one; null (nothing made)
    // when the key already holds a record.
    virtual ZelHotKey* AddHotKey(const std::string& key, int keyCode, int modifier, ZelMenu* node) = 0;
    // Frees the record of a key; 0 when the key has none.
    virtual int RemoveHotKey(const std::string& key) = 0;
    // Moves the record of from onto the key to, with that key's code and modifier; a record
    // already on to takes from's key, code and modifier in exchange. 0 when from has none.
    virtual int MoveHotKey(const std::string& from, const std::string& to, int keyCode, int modifier) = 0;
};
