#pragma once
// What the version manager fetches and removes: the server's table in Temp/Down against the
// installation's own in Data.

#include "VersionKeeper/VersionInfo.h"

// Fills the fetch and removal lists; -1 when neither table could be read, else 1.
int CompareTables(CVersionInfoArray& fetchList, CVersionInfoArray& removeList);
// Deletes the installed file of each entry; failures are ignored.
void DeleteRemovedFiles(const CVersionInfoArray& removeList);
