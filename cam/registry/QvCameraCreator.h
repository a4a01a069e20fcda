#pragma once

// The factory of one camera type. A camera type registers itself by making
// one creator object (a static one) and calling QvCameraRegistry::AddCamera
// for its camera IDs; the creator's destructor removes every entry of it.
// No lock of its own: creators are made and destroyed while a library loads
// and unloads.

#include "QvExport.h"

class QvCameraInterface;
class QvGrabber;

struct QV_EXPORT QvCameraCreator {
  virtual ~QvCameraCreator();
  // A new camera of the type for the grabber, owned by the caller; null when
  // it cannot be made.
  virtual QvCameraInterface* Create(QvGrabber* grabber) = 0;
};
