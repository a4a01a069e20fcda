// The plug-in of the element "dnrbmpsource".

#include <gst/gst.h>

#include "DnrBmpSource.h"

#define PACKAGE "dnrbmpsource"

// The project's version as major.minor.micro, which GStreamer's registry
// parses (a two-part version counts as none).
#ifndef DNR_BMP_SOURCE_VERSION
#error "DNR_BMP_SOURCE_VERSION is the project's version"
#endif

static gboolean plugin_init(GstPlugin* plugin) { return dnr_bmp_source_register(plugin); }

GST_PLUGIN_DEFINE(GST_VERSION_MAJOR, GST_VERSION_MINOR, dnrbmpsource,
                  "DnrBmpSource: raw frames from a named pipe as a video stream", plugin_init, DNR_BMP_SOURCE_VERSION,
                  "Proprietary", "DnrBmpSource", "https://dravenor.invalid/")
