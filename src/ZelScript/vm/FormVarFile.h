#pragma once
// Form-variable files (root FORMVAR, one ITEM per value) in the Data folder, read and written by
// a script's FormVar.FromFile and FormVar.ToFile.

#include <string>

class IZelFormVar;

namespace zel::script {
// The file's path for a script-given name, or empty when the name leads out of Data.
std::string FormVarFilePath(const std::string& name);
// 1 when the file was found and read (a root other than FORMVAR leaves the variable as it was),
// 0 when it is missing, unreadable or outside Data, -1 with IndexError raised (naming varName)
// and the variable as it was when it holds more items than a variable may.
int ReadFormVarFile(IZelFormVar& formVar, const std::string& varName, const std::string& name);
// 1 when written, 0 when the name leads out of Data, the file would be longer than FromFile
// reads (the file is then left as it was) or cannot be written.
int WriteFormVarFile(IZelFormVar& formVar, const std::string& name);
} // namespace zel::script
