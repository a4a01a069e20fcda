// Registration unit of the 8-bit bitmap: the type only; nothing converts from
// or to it.

#include "QvBitmap8.h"
#include "QvRegistrationUnit.h"

namespace {

class Bitmap8Unit : public QvRegistrationUnit {
 public:
  Bitmap8Unit() { AddPixelType(PIXEL_TYPE_BITMAP8, new QvBitmap8()); }
};

const Bitmap8Unit unit;

}  // namespace
