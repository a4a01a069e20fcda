#pragma once

#include <string>

// The bitmap-series rounds of bench_files_save in folder `dir` (a
// QApplication must exist); false when a save fails or a file comes out
// wrong.
bool RunBitmapSeriesBench(const std::string& dir, int rounds);
