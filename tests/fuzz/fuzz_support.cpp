// The host side of the engine for the harnesses: no boxes and no display, and the
// display restore that a fatal error runs just before it ends the process returns to
// the harness instead.
#include "fuzz_support.h"

#include <cstdio>
#include <cstdlib>

#include "core/hooks.h"

jmp_buf fuzzFatalJump;

namespace {

void messageBox(const char* text, const char*, int icon) {
    if (getenv("BRIX_FUZZ_VERBOSE"))
        fprintf(stderr, "%s: %s\n", icon == BRIX_ICON_ERROR ? "fatal" : "warning", text);
}

void backToTheHarness() {
    longjmp(fuzzFatalJump, 1);
}

struct InstallHooks {
    InstallHooks() {
        brixHooks.messageBox = messageBox;
        brixHooks.restoreDisplay = backToTheHarness;
    }
} installHooks;

} // namespace
