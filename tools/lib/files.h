// Whole-file reads for the tools that take files in (the packer, the model file reader).
#pragma once

#include <string>
#include <vector>

// Appends the file's bytes to out; false if it cannot be opened or read.
bool readFile(const std::string& path, std::vector<unsigned char>* out);
