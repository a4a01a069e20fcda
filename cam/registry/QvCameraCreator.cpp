/*
 * Takes a creator's entries out of the registry when it is destroyed.
 */
#include "QvCameraCreator.h"

#include "QvCameraRegistry.h"

QvCameraCreator::~QvCameraCreator() { QvCameraRegistry::RemoveCamera(this); }
