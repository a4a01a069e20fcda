#pragma once

#include <cstdint>
#include <string>

// The head of a file sent to the camera (its first 20 bytes at most): the
// kind in its first two characters (":e" an image for the flash, ":h" an
// application image, ":d" a command file, else anything the camera takes),
// and for ":e" files the flash address in characters 4 to 11. Pure.
struct DownloadHead {
  std::string kind;
  bool image = false;
  // Characters 4 to 11 as eight hexadecimal digits; -1 when they are not.
  int64_t flash = -1;
};

DownloadHead ReadDownloadHead(const std::string& head);
