#pragma once

#include <string>
#include <vector>

// The bitmap-series rounds of bench_files_save in folder `dir` (a
// QApplication must exist); false when a save fails or a file comes out
// wrong.
bool RunBitmapSeriesBench(const std::string& dir, int rounds);

// The middle of the values, and a line of their min / median / max.
double Median(std::vector<double> v);
void Spread(const std::string& what, const std::vector<double>& v);
