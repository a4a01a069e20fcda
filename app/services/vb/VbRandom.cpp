/*
 * Hands out random numbers from a replaceable source, or else from a built-in generator.
 */
#include "vb/VbRandom.h"

#include <random>
#include <utility>

namespace vb {

namespace {

std::function<double()>& Source() {
  static std::function<double()> source;
  return source;
}

double Generated() {
  // Static, so seeding happens once and later calls continue the same sequence.
  static std::mt19937 engine{std::random_device{}()};
  return std::uniform_real_distribution<double>(0.0, 1.0)(engine);
}

}  // namespace

double Rnd() {
  if (Source()) return Source()();
  return Generated();
}

void SetRandomSource(std::function<double()> source) { Source() = std::move(source); }

}  // namespace vb
