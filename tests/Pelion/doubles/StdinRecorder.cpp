// Stands in for the certificate manager: copies its standard input to
// <root>/Temp/VantorInput.txt, then stays a moment, as a window the user works in would.
#include <chrono>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <thread>
#include <unistd.h>

int main() {
    char self[4096] = {};
    if (::readlink("/proc/self/exe", self, sizeof(self) - 1) <= 0) return 1;
    std::string bin(self);
    bin.resize(bin.rfind('/'));
    const std::string input((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    std::ofstream(bin + "/../Temp/VantorInput.txt", std::ios::binary) << input;
    return 0;
}
