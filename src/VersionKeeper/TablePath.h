#pragma once
// Paths named by a version table come from the server: before any file is fetched, installed or
// deleted for an entry, its folder and name must stay inside the installation's own folders.

#include "VersionKeeper/VersionInfo.h"

#include <string>

// PATH relative with "/" only, no empty or ".." part, no drive, under bin, form, data, image,
// html, help or dlg (never Config, which holds the pinned keys); NAME a plain file name.
bool IsAllowedTableEntry(const CVersionInfo& info);
// root "/" path "/" name without a final ".gz": where the entry is installed.
std::string TargetOf(const std::string& root, const CVersionInfo& info);
// The same check including that the target, with links resolved, stays inside its top folder under the root.
bool IsAllowedTarget(const std::string& root, const CVersionInfo& info);
