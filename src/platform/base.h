// What every part of the platform contract shares.
#pragma once

// Returned (or passed to a completion) by an operation that this backend does not have
// at all: not a failure of the moment but a lack of the platform, so the caller can go
// without it or say so. Each operation that may return it says so.
enum { SYS_UNAVAILABLE = -100 };

struct SysWindow;
