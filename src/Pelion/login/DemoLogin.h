#pragma once
// The demo start: the environment variable ZEL_DEMO_LOGIN names the demo broker's credentials
// note, whose [Login] section names the user to log in as and whose section of that user holds
// the password and the login edition the user needs. Only its path travels in the environment;
// the note is read only when it is a regular file of the current user that no one else may read
// or write.

#include <string>

class CDemoLogin {
public:
    static constexpr const char* kVariable = "ZEL_DEMO_LOGIN";
    // The user id, password and edition (the index of the login window's edition, one digit;
    // empty when the note names none) of the note named by the environment; false (all empty)
    // when no note is named, it is not private, or it names no user with a password.
    static bool Read(std::string& userId, std::string& password, std::string& edition);
};
