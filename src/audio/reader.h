// Reading the music apart from playback: a decoder of its own over the Ogg data, on the
// calling thread, that the analysis clock, the recorder and offline tools use. What it
// decodes does not depend on how fast it is asked, so every caller sees the same samples.
#pragma once

struct MusicReader;

// A reader over `length` bytes of Ogg Vorbis at 44100 Hz at `data`, which must outlive it.
// Null when the data is not such a stream.
MusicReader* brixReaderOpen(const void* data, int length);
void brixReaderClose(MusicReader* reader);
// Length of the music in sample frames.
long long brixReaderLength(const MusicReader* reader);
// Decodes `frames` stereo frames from stream frame `from` into interleaved `stereo`
// (mono music on both sides); frames before 0 or past the end are silence.
void brixReaderRead(MusicReader* reader, long long from, float* stereo, int frames);
// Spectrum of the 1024 mono frames ((left + right) / 2) that end at stream frame `end`,
// that is frames end - 1024 to end - 1; frames outside the music are silence.
void brixReaderSpectrumAt(MusicReader* reader, long long end, float* bins);
