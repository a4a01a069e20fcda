#pragma once

#include <functional>

// Rnd: the next uniform random number in [0, 1). Tests set a source of their
// own (it should keep to [0, 1)); an empty function gives back the
// program's own generator, seeded once from the system's random device.
// User-interface thread only.
namespace vb {

double Rnd();
void SetRandomSource(std::function<double()> source);

}  // namespace vb
