#pragma once
// What the version manager fetches and removes: the server's table in Temp/Down against the
// installation's own in Data.

#include "VersionKeeper/VersionInfo.h"

#include <string>
#include <vector>

// Fills the fetch and removal lists; -1 when neither table could be read, else 1. Entries whose
// target lies outside the allowed folders are left out and named ("path/name") in refused.
int CompareTables(CVersionInfoArray& fetchList, CVersionInfoArray& removeList,
                  std::vector<std::string>* refused = nullptr);
// True when the server's table is older than the installed one (its main version is lower): a
// signed table of the past must not replace the present one.
bool IsOlderServerTable();
// Deletes the installed file of each entry; failures are ignored.
void DeleteRemovedFiles(const CVersionInfoArray& removeList);
