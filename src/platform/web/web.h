// What the web backend's files share.
#pragma once

// Where the page's audio context is not running (no click yet, no device), the open device
// is handed the buffers that the time up to nowMs played, as a silent device would be, so
// the music's clock still moves. Called from every animation frame.
void webPumpAudio(double nowMs);
// After a frame that seeked: the ring gets the new position at once, not at the next call.
void webFlushAudioNow();
