// The recorder's output: a video file (H.264 with the music: AAC in MP4, the music's own
// Vorbis packets in Matroska) or a folder of numbered PNG pictures.
#pragma once

#include <string>

struct MediaWriter;

enum MediaKind { MEDIA_MP4, MEDIA_MKV, MEDIA_PICTURES };

struct MediaSettings {
    MediaKind kind;
    const char* path; // the file, or the folder of pictures (which must exist); each
                      // picture is written under a temporary name, then renamed
    int width, height;
    int fps;
    int crf; // H.264 constant rate factor
    // The music's Ogg data (must outlive the writer) and the span of it that goes with
    // the frames: audioFrom is the stream frame heard at the first picture, audioTo the
    // end of the music in the file when every picture has been added.
    const void* music;
    int musicSize;
    long long audioFrom, audioTo;
};

// Loads the libraries the writer needs, unless already loaded. 0 with *error naming the
// library that is missing or lacks a function. mediaOpen loads them too.
int mediaLoadLibraries(std::string* error);
// Opens the output. Null with *error set on failure.
MediaWriter* mediaOpen(const MediaSettings& settings, std::string* error);
// Adds the next picture: width x height RGBA, bottom row first as GL reads it back. The
// music follows up to the end of the picture. 0 with *error set on failure.
int mediaAddFrame(MediaWriter* writer, const unsigned char* rgba, std::string* error);
// Ends the output and frees the writer: the music up to audioTo when `complete`, else up
// to the end of the last picture added; encoders flushed, the file's index written, every
// byte handed to the system. After a failed write a Matroska file is left as it was cut
// (it plays up to its last whole cluster) and an MP4 gets its index if there is room.
// 0 with *error set on failure.
int mediaClose(MediaWriter* writer, int complete, std::string* error);
// Reads a finished video file back: *frames is the number of pictures from the first on
// that it holds without a gap (what a player shows before it stops). 0 with *error set
// when the file does not open as a video.
int mediaVerify(const char* path, int fps, long long* frames, std::string* error);
