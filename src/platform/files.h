// Files. Paths are UTF-8 on every backend (Win32 converts them to UTF-16 at the call).
#pragma once

#include <cstdio>

#include "platform/base.h"

// Opens a regular file for reading ("rb") without ever blocking: a FIFO, a directory or a
// device is refused at once. Null on failure, with the reason in why: what the path is
// ("a directory", "a FIFO (named pipe)") or the system's text ("No such file or directory").
FILE* sysOpenFile(const char* path, char* why, int whySize);
