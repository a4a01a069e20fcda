#pragma once

// The one exported entry of libQvDispDialogs.so, which QvDispExLib finds by
// name (DisplayBackend.h): the process's Qt backend of the displays, made on
// first use and gone with the QApplication; null without a QApplication on
// the calling thread.

#include "DisplayBackend.h"
#include "QvExport.h"

extern "C" QV_EXPORT DisplayBackend* QvDispDialogsBackend();
