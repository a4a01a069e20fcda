// The plug-in of the element "dnrbmpsource".

#include <gst/gst.h>

#include "DnrBmpSource.h"

#define PACKAGE "dnrbmpsource"

static gboolean plugin_init(GstPlugin* plugin) { return dnr_bmp_source_register(plugin); }

GST_PLUGIN_DEFINE(GST_VERSION_MAJOR, GST_VERSION_MINOR, dnrbmpsource,
                  "DnrBmpSource: raw frames from a named pipe as a video stream", plugin_init, "1.0",
                  "Proprietary", "DnrBmpSource", "https://dravenor.invalid/")
