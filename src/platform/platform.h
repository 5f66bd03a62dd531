// The platform contract: everything the engine needs from the operating system, behind
// a flat C-style interface of `sys*` functions, one header per concern:
//
//   window.h   the window, display modes and the GL context (and hidden contexts)
//   events.h   window messages, keys, the message queue, requests to stop
//   audio.h    the audio output device
//   dialog.h   the setup dialog and message boxes, completing through callbacks
//   files.h    opening files
//   process.h  the frame loop the platform owns, time, helpers, console, libraries
//
// Each backend implements all of it in its own folder (sdl/: SDL2 + GTK, win32/: Win32 +
// WGL, headless/: no window, offscreen GL, null audio); CMake's BRIX_PLATFORM picks one.
// platform_template.cpp states what every function must do, and which may answer
// SYS_UNAVAILABLE. Nothing above this layer includes a system header.
#pragma once

#include "platform/audio.h"
#include "platform/base.h"
#include "platform/dialog.h"
#include "platform/events.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/window.h"
