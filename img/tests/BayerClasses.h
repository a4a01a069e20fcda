#pragma once

// The 26 Bayer converter classes, each with what the oracle needs to know of
// it, for tests that go over all of them.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "BayerOracle.h"
#include "QvPixelConverter.h"

struct BayerClass {
  std::string name;
  oracle::Kind kind;
  oracle::Out out;
  bool rggbFamily;
  uint32_t shift;
  std::function<std::unique_ptr<QvPixelConverter>()> make;
};

// Every class once; the 16-bit classes with shifts are built with 4 (12-bit
// data), or with the given shift.
std::vector<BayerClass> AllBayerClasses(uint32_t shift = 4);
