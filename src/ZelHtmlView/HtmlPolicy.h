#pragma once
// What a web view may show and whom it listens to: the addresses a screen may open, the
// "brelmont" requests, and the origins whose frames may send them.

#include <QString>
#include <QUrl>

#include <string>
#include <vector>

namespace htmlview {

// A request of a page to its screen: the address begins with "brelmont", exactly so.
bool IsBrelmontAddress(const QString& address);

// http, https, about:blank, or a file inside the Html folder (links and ".." resolved).
bool IsShowableAddress(const QUrl& url, const QString& htmlDir);

// A file address outside the Html folder; other schemes are not files.
bool IsForeignFile(const QUrl& url, const QString& htmlDir);

// "scheme://host[:port]" of an origin; a file page's origin is "file://".
std::string OriginText(const QUrl& origin);

// Whether the origin is one of the list, compared exactly.
bool IsTrustedOrigin(const QUrl& origin, const std::vector<std::string>& trusted);

} // namespace htmlview
