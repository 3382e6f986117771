// A library that lacks the plug-in factory.
extern "C" __attribute__((visibility("default"))) int MainNoCreateVersion() {
    return 1;
}
