#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "CLinePt.h"
#include "CRoi.h"

// The ordered lists of a control's regions and lines: the head is drawn
// first (bottom), the tail last (top), and hit tests run from the tail.
using RoiList = std::vector<std::unique_ptr<CRoi>>;
using LineList = std::vector<std::unique_ptr<CLinePt>>;

// The object with that handle; null when the list has none.
template <typename T>
T* FindObject(const std::vector<std::unique_ptr<T>>& list, int32_t id) {
  if (id == 0) return nullptr;
  for (const auto& object : list) {
    if (object->Id() == id) return object.get();
  }
  return nullptr;
}

// Moves the object with that handle to the head of the list.
template <typename T>
void MoveToHead(std::vector<std::unique_ptr<T>>& list, int32_t id) {
  const auto found = std::find_if(list.begin(), list.end(), [id](const auto& object) { return object->Id() == id; });
  if (found != list.end()) std::rotate(list.begin(), found, found + 1);
}
