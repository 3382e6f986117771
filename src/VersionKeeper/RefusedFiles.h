#pragma once
// The box that tells the user which files of an update were refused (a target outside the
// allowed folders, an account file refused, a file the verified table does not allow) and that
// the installed version of each stays in use. Shared by the version manager and the launcher.

#include <string>
#include <vector>

// Empty when nothing was refused.
std::string RefusedFilesText(const std::vector<std::string>& names);
