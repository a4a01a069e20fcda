#pragma once

// Whether a creator is one of the library's own camera types (told by its
// dynamic type); those pass the vendor check of CreateCamera.

struct QvCameraCreator;

namespace qv::cam {

bool IsBuiltInCreator(const QvCameraCreator& creator);

}  // namespace qv::cam
