/*
 * Counts no camera creator as built in, whichever one is passed.
 */
#include "BuiltInCreators.h"

#include "QvCameraCreator.h"

namespace qv::cam {

bool IsBuiltInCreator(const QvCameraCreator&) { return false; }

}  // namespace qv::cam
