// The display guardian: a small process that puts the desktop's display mode back when the
// show dies without doing so itself (SIGKILL, a crash, a lost X connection). It is the
// show's own executable started again with a marker argument, so it begins as a fresh,
// single-threaded process that may talk to the X server; a plain fork of the show could
// not (other threads may hold Xlib's or the allocator's locks at the fork).
//
// Protocol over a socket pair, one byte at a time:
//   guardian -> show  'R'  it has saved the screen's layout (every CRTC and the screen size)
//   show -> guardian  'E'  a clean end: the show has restored the mode; the guardian exits
//   show -> guardian  'C'  a crash: restore now and answer 'A' (from a signal handler)
//   end of file without 'E': the show is gone; restore, then exit
// Only the show holds its end (close-on-exec), so the guardian never outlives it.
#pragma once

// Starts the guardian unless one is running; 1 when one is watching. Installs the crash
// handlers that hand the restore to it. Only on X11 with XRandR.
int guardianStart();
// The show has restored the mode itself (restored = 1) or has failed to (0, the guardian
// then tries): ends the guardian and reaps it.
void guardianEnd(int restored);
// Runs the guardian when argv is the marker, returning its exit code; -1 otherwise.
int guardianMain(int argc, char** argv);
