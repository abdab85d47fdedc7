// Reading a picture's size without decoding it.
#pragma once

#include <string>

namespace eng {

// Reads the width and height of a PNG file from its signature and header chunk (IHDR) only: the
// 8-byte signature, then a 13-byte IHDR chunk whose width and height are 1 .. 2^31 - 1 and whose
// CRC matches. Returns false, leaving *width and *height untouched, for a missing, short or
// malformed file. Either pointer may be null.
bool readPngSize(const std::string& fullPath, int* width, int* height);

}  // namespace eng
