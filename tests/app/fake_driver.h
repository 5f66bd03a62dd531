// A stand-in for the driver's answers to the extension checks: this test program's own
// glGetString and glGetIntegerv take the place of the library's, and report a chosen
// extension string or texture-unit count instead of the real ones when asked to.
#pragma once

// Null: the real extension string again.
void fakeExtensions(const char* extensions);
// 0: the real count again.
void fakeTextureUnits(int units);
