#pragma once
// The folders of the checkout and build a test reads from. Test and benchmark programs get their
// path macros (ZEL_SOURCE_DIR, ZEL_BINARY_DIR, ZEL_TEST_DATA_DIR and the like) as calls to these
// functions with a path relative to either folder, so their objects carry no path of the checkout
// and the compiler cache of one checkout serves another. The build adds this header to every such
// program; the two folders themselves are compiled into one small library.

namespace zel::testpaths {

// The source folder joined with a relative path ("" or "." gives the folder itself). The text
// stays valid until the program ends.
const char* InSource(const char* relative);
// The same below the build folder.
const char* InBuild(const char* relative);

}  // namespace zel::testpaths
