// Shared pieces of the resource tests: a GL fixture, JPEG files written on the fly and
// texture read-back.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "render/gl.h"

// Skips the test when no GL context can be had.
class GLTest : public testing::Test {
  protected:
    void SetUp() override;
};

// A fresh directory for this process's fixture files.
const std::string& fixtureDir();

// Writes a baseline JPEG of width x height with 1 or 3 components; pixel(x, y, out)
// fills one pixel. Returns the absolute path (a loose file for the asset functions).
std::string writeJpeg(const std::string& name, int width, int height, int components,
                      const std::function<void(int, int, unsigned char*)>& pixel, int quality = 95);
// The bytes of a file, and a file made of bytes.
std::vector<unsigned char> readBytes(const std::string& path);
std::string writeBytes(const std::string& name, const std::vector<unsigned char>& bytes);

// RGBA bytes of one level of a texture, rows as stored (first image row first); the size
// through width/height (0 x 0 when the level does not exist).
std::vector<unsigned char> readTexture(unsigned name, int level, int* width, int* height);
