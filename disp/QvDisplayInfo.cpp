#include "QvDisplayInfo.h"

#include "CDisplaySurface.h"
#include "QvDisplayThread.h"

QvDisplayInfo::QvDisplayInfo() = default;

// The display releases each part before it frees the record; what is left
// here goes with it.
QvDisplayInfo::~QvDisplayInfo() {
  delete displayThread.exchange(nullptr);
  delete backBuffer;
}
