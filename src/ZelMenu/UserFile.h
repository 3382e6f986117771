#pragma once
// The user files the module writes back (hot keys, user tab groups): replaced whole, and never
// overwritten unread.

#include <functional>
#include <ostream>
#include <string>

namespace zelmenu {
// Writes the file through a temporary twin that replaces it only when complete; false when the
// file could not be written (the old one is then left as it was).
bool WriteWhole(const std::string& path, const std::function<void(std::ostream&)>& write);
// A file at the path that is not loadable XML is moved aside as "<path>.bad" before an empty
// file takes its place. False when it is there and could not be moved.
bool MoveAsideUnreadable(const std::string& path);
} // namespace zelmenu
