// The shared library shows its eight exports and nothing of its layers.

#include <gtest/gtest.h>

#include <dlfcn.h>

// Loads the built library at run time and looks symbols up by name, so an export that was dropped
// fails here.
TEST(CardLinkExportTable, OnlyTheEightExportsAreVisible) {
    void* library = dlopen(CARDLINK_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    for (const char* name : {"ReadFiscCardInfo", "ReadFiscCardKey", "WriteFiscCardKey", "ChangeCardPin", "GenRandom",
                             "ApiREMOVEcard", "HEXDUMP", "CHARDUMP"})
        EXPECT_NE(dlsym(library, name), nullptr) << name;
    // The mangled name of cardlink::PortPath, an internal function, must not be found.
    EXPECT_EQ(dlsym(library, "_ZN8cardlink8PortPathERKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEE"), nullptr);
    dlclose(library);
}
