#pragma once

#include <gst/base/gstpushsrc.h>
#include <gst/video/video.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

G_BEGIN_DECLS

#define DNR_TYPE_BMP_SOURCE (dnr_bmp_source_get_type())
G_DECLARE_FINAL_TYPE(DnrBmpSource, dnr_bmp_source, DNR, BMP_SOURCE, GstPushSrc)

G_END_DECLS

// Frees what GLib's allocator gave.
struct DnrGFree {
  void operator()(void* memory) const { g_free(memory); }
};

// The element "dnrbmpsource": a push source that plays raw frames written
// into the FIFO "DnrBmpSourcePipe" (in $XDG_RUNTIME_DIR, else /tmp) as
// uncompressed video of the size, depth and rate of its properties, one
// pipe frame per buffer, bottom line first in the pipe. Width, height and
// depth are set in NULL or READY and frozen from the start, which refuses
// frames that do not fit memory (negotiation those that do not fit a
// buffer); the frame rate is read per
// buffer (atomics). No callback lets an exception out. The FIFO, the frame buffer and the stream
// time belong to the streaming thread between start and stop; the poll's
// flushing flag (unlock) is the only thing other threads touch.
struct _DnrBmpSource {
  GstPushSrc parent;

  std::atomic<int> width;
  std::atomic<int> height;
  std::atomic<int> bitsPerPixel;
  std::atomic<int> frameRate;

  std::string pipePath;
  int fd;
  GstPoll* poll;
  GstPollFD pollFd;
  bool writerSeen;  // a writer has been connected in this run

  GstVideoInfo info;
  int sourceBits;  // the pipe's depth, as negotiated
  int outputBits;
  // One pipe frame, allocated at the start (none before, none after the stop).
  std::unique_ptr<uint8_t, DnrGFree> frame;
  size_t frameSize;
  std::atomic<int64_t> streamTime;  // 100 ns units
};

// The FIFO's path: $XDG_RUNTIME_DIR/DnrBmpSourcePipe, else /tmp/...
std::string DnrBmpSourcePipePath();

// Registers the element with the plug-in (plugin_init).
gboolean dnr_bmp_source_register(GstPlugin* plugin);
