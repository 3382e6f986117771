#pragma once
// OpenSSL's "legacy" provider beside "default", loaded once per process: single DES and the
// RC2 of older PKCS#12 files live there. Loading any provider by hand stops the automatic
// loading of "default", so both are loaded.

void LoadLegacyProvider();
