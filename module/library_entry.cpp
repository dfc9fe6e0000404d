// The library's entry point: nothing to set up or tear down, so every reason succeeds.
#include "gauge/gauge_api.h"

#if defined(_WIN32)
// BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID), declared with plain types so the gauge needs no
// system header.
extern "C" int TAVISK_STDCALL DllMain(void* instance, unsigned long reason, void* reserved) {
    (void)instance;
    (void)reason;
    (void)reserved;
    return 1;
}
#endif
