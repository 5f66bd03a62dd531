// What the fuzz harnesses share: the engine's fatal path turned into a jump back to the
// harness (a fatal error is a clean refusal, not a finding), and quiet message boxes.
// With BRIX_FUZZ_VERBOSE set, the messages are printed (replaying a file by hand).
#pragma once

#include <csetjmp>

// Set by a harness around each call into the engine; a fatal error jumps here.
extern jmp_buf fuzzFatalJump;
