// Error reporting used by every subsystem. A failure is either fatal on the spot or a
// warning; there are no error codes passed between subsystems. The box itself and the
// display restore are the host's (core/hooks.h).
#pragma once

enum { MESSAGE_BUFFER_SIZE = 8000 };

// Shows an error box with the host's caption, restores the display and ends the process
// with a non-zero exit code (so scripts and CI see the failure).
[[noreturn]] void brixFatal(const char* text);
[[noreturn]] void brixFatalf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Shows a warning box with the host's caption and returns when it is dismissed.
void brixWarn(const char* text);
void brixWarnf(const char* format, ...) __attribute__((format(printf, 1, 2)));

enum { FATAL_EXIT_CODE = 1 };
