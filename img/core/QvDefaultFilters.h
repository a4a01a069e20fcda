#pragma once

// The library's two identity filters, of 8 and of 16 bits, used by a
// conversion for which the caller gives no filter. Built when the library is
// loaded (or at first use, whichever comes first) and never changed.

class QvRGBFilter;

const QvRGBFilter& QvDefaultFilter8();
const QvRGBFilter& QvDefaultFilter16();
