#pragma once
// What the login window asks of the desktop: opening a page in the user's browser and the
// information beep, both replaceable (tests), and the page addresses of the login library,
// settings in Config/PelionLogin.ini [Links] (TradingHours, Help, CallMe). A setting is a
// full address, or a file name in the installation's Html folder; the defaults are local pages.

#include <functional>
#include <string>

class QUrl;

class CLoginShell {
public:
    using Opener = std::function<void(const QUrl&)>;
    using Beeper = std::function<void()>;

    // Hands the address to the opener when it is an http, https or file address; false (and
    // nothing opened) for any other.
    static bool OpenUrl(const QUrl& url);
    static void Beep();

    // Install a replacement and return the previous one; an empty function puts the desktop back.
    static Opener SetOpener(Opener opener);
    static Beeper SetBeeper(Beeper beeper);

    // The address of a [Links] key; an empty text for an unknown key.
    static std::string GetLink(const std::string& key);
    // A skin or settings address as a URL: text with a scheme as it stands, anything else a
    // file in the Html folder.
    static QUrl ToUrl(const std::string& address);
};
