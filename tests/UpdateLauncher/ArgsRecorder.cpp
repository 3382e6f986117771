// Stands in for the communications program: writes its arguments to <root>/Temp/PelionArgs.txt.
#include <fstream>
#include <string>
#include <unistd.h>

int main(int argc, char** argv) {
    char self[4096] = {};
    if (::readlink("/proc/self/exe", self, sizeof(self) - 1) <= 0) return 1;
    std::string bin(self);
    bin.resize(bin.rfind('/'));
    std::ofstream out(bin + "/../Temp/PelionArgs.txt");
    for (int i = 1; i < argc; ++i)
        out << (i > 1 ? " " : "") << argv[i];
    return 0;
}
