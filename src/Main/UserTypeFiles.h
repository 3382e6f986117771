#pragma once
// The files and the start screen that the user-type code chooses for the main window: the menu
// file, the tab-group file (user kind 2 and "HK" users first) and the screen opened last.

#include <string>

struct UserTypeFiles {
    std::string menu;
    std::string tabGroup;
    std::string startScreen; // empty: none
};

UserTypeFiles SelectUserTypeFiles(int userType, int userKind, const std::string& userId);
// Users of the Asian desk ("HK" ids) have no manual, no layout-screen flag and no start screens.
bool IsAsiaUser(const std::string& userId);
// The recovery-screen file of an edition code.
std::string RecoveryScreenFile(int editionCode);
