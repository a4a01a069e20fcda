#pragma once

// The converters from one grey source to the four display formats, as class
// lists for QvRegistrationUnit::AddEach.

#include "QvGrayscale16NormalizedToRGB16.h"
#include "QvGrayscale16NormalizedToRGB24.h"
#include "QvGrayscale16NormalizedToRGB24Planar.h"
#include "QvGrayscale16NormalizedToRGB32.h"
#include "QvGrayscale16PackedToRGB16.h"
#include "QvGrayscale16PackedToRGB24.h"
#include "QvGrayscale16PackedToRGB24Planar.h"
#include "QvGrayscale16PackedToRGB32.h"
#include "QvGrayscale16ToRGB16.h"
#include "QvGrayscale16ToRGB24.h"
#include "QvGrayscale16ToRGB24Planar.h"
#include "QvGrayscale16ToRGB32.h"
#include "QvGrayscale8ToRGB16.h"
#include "QvGrayscale8ToRGB24.h"
#include "QvGrayscale8ToRGB24Planar.h"
#include "QvGrayscale8ToRGB32.h"
