// JPEG textures decoded ahead on worker threads while the main thread uploads.
#pragma once

// Worker threads to use: -1 (the default) one per core besides the main thread's, up to
// three; 0 decodes everything on the main thread, as before (for comparisons).
extern int brixPrefetchWorkers;

// Starts decoding the listed assets (in list order, a few ahead of the main thread) into
// upload buffers: RGBA, padded to powers of two with opaque white, exactly as
// brixLoadTexture lays them out. Only archive members are taken; the paths must live until
// brixPrefetchFinish.
void brixPrefetchJpegs(const char* const* paths, int count);

// The buffer decoded for path (waiting for it if a worker is on it), with the image size,
// or null when it was not prefetched or its decoding failed: the caller then decodes it
// itself and reports any error on its own thread. The buffer is lent: the caller hands it
// back with brixReleasePrefetchedJpeg once it is uploaded.
unsigned char* brixTakePrefetchedJpeg(const char* path, int* width, int* height);
void brixReleasePrefetchedJpeg(unsigned char* pixels);

// Waits for the workers and frees every buffer.
void brixPrefetchFinish();
