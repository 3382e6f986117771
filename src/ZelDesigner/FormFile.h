#pragma once
// Saving a form file so that no reader sees half of it: the XML under a temporary name that
// then takes the file's name, then its ".fgx" twin (what run-time forms read) written again
// from it under the twin's old version number.

#include <string>

class IZelCmpr;

class CFormFile {
public:
    // False with the reason in error; the old files are then as they were. Without a codec a
    // twin that would now be stale is removed.
    static bool Save(const std::string& path, const std::string& text, IZelCmpr* codec, std::string& error);
    // The ".fgx" twin of an ".xml" path; empty for other names.
    static std::string TwinOf(const std::string& path);
};
