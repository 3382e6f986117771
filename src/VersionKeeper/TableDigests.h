#pragma once
// The SHA-256 digests that a server version table lists for its files (ZELVER and DATAFILE
// entries), by lower-case "PATH/NAME". Every fetched file is checked against them.

#include <map>
#include <string>

using CTableDigests = std::map<std::string, std::string>;

// The digests of a table file (read as it is, an .fgx through the codec); empty when it does not
// open. The caller verifies the table's signature first.
CTableDigests ReadTableDigests(const std::string& tablePath);
// The digest of a file of the installed (unpacked) form: the entry of its name without ".gz",
// else the entry of the name itself; empty when the table lists neither.
std::string DigestOf(const CTableDigests& digests, const std::string& path, const std::string& name);
