// What the page may read of the running show, for a look from outside (the browser tests
// and the console): the web build only.
#include <emscripten.h>

#include "audio/music.h"
#include "audio/stream.h"

// The music's playing position in seconds, as the picture follows it; -1 without music.
extern "C" EMSCRIPTEN_KEEPALIVE double brixWebMusicSeconds() {
    if (!musicStream) return -1.0;
    return brixStreamMsOfFrame(musicStream, brixStreamGetPosition(musicStream)) / 1000.0;
}
