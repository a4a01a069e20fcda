/*
 * Counts loads and unloads per library name and also logs both in one event list, so a test can
 * check totals as well as order. A name never reported reads as 0; Clear forgets counts, calls and
 * events together.
 */
#include "SerialProbe.h"

SerialProbe& SerialProbe::Get() {
  static SerialProbe probe;
  return probe;
}

void SerialProbe::Loaded(const std::string& library) {
  ++loads_[library];
  events_.push_back("load " + library);
}

void SerialProbe::Unloaded(const std::string& library) {
  ++unloads_[library];
  events_.push_back("unload " + library);
}

int SerialProbe::Loads(const std::string& library) const {
  auto it = loads_.find(library);
  return it == loads_.end() ? 0 : it->second;
}

int SerialProbe::Unloads(const std::string& library) const {
  auto it = unloads_.find(library);
  return it == unloads_.end() ? 0 : it->second;
}

void SerialProbe::Clear() {
  loads_.clear();
  unloads_.clear();
  calls_.clear();
  events_.clear();
}
