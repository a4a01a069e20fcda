/*
 * Plays raw frames from a named pipe as a GStreamer push source. Start checks the depth, makes or
 * takes the FIFO, opens its read end and allocates one pipe frame; negotiation then fixes the
 * output format and the buffer size. For each buffer, fill has ReadFrame collect a whole pipe
 * frame, lets ConvertPipeFrame write it into the mapped memory and stamps it from streamTime. A
 * blocked read waits on a GstPoll, which unlock puts into flushing so that the streaming thread
 * can leave; stop closes the descriptor and drops the frame.
 */
#include "DnrBmpSource.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>

#include "PipeFrame.h"

// Only declared here: class_init initialises the category, which has to happen before an instance
// logs through it.
GST_DEBUG_CATEGORY_STATIC(dnr_bmp_source_debug);
#define GST_CAT_DEFAULT dnr_bmp_source_debug

namespace {

constexpr int kDefaultWidth = 1280;
constexpr int kDefaultHeight = 1024;
constexpr int kDefaultBits = 8;
constexpr int kDefaultRate = 25;
// Stream time is counted in these units and multiplied by 100 where a buffer needs nanoseconds.
constexpr int64_t kUnitsPerSecond = 10000000;  // 100 ns units

// GObject reserves property id 0, so the real ids begin at 1 behind the placeholder.
enum { PROP_0, PROP_WIDTH, PROP_HEIGHT, PROP_BITS_PER_PIXEL, PROP_FRAME_RATE };

// These formats have to stay in step with FormatOf and BitsOf: a format added only here could be
// negotiated, but set_caps would refuse it because BitsOf returns 0.
GstStaticPadTemplate src_template = GST_STATIC_PAD_TEMPLATE(
    "src", GST_PAD_SRC, GST_PAD_ALWAYS,
    GST_STATIC_CAPS("video/x-raw, format = (string) { GRAY8, BGR, BGRx }, width = (int) [ 1, max ], "
                    "height = (int) [ 1, max ], framerate = (fraction) [ 1/1, max ]"));

// Also serves as the test for a usable depth: start and set_caps refuse a depth for which this
// gives nullptr, 16 for instance.
const char* FormatOf(int bits) {
  switch (bits) {
    case 8: return "GRAY8";
    case 24: return "BGR";
    case 32: return "BGRx";
    default: return nullptr;
  }
}

// The inverse of FormatOf; 0 stands for a format this element cannot write.
int BitsOf(GstVideoFormat format) {
  switch (format) {
    case GST_VIDEO_FORMAT_GRAY8: return 8;
    case GST_VIDEO_FORMAT_BGR: return 24;
    case GST_VIDEO_FORMAT_BGRx: return 32;
    default: return 0;
  }
}

}  // namespace

// An empty variable counts as unset; otherwise the path would become "/DnrBmpSourcePipe" in the
// root folder. The returned string may throw on allocation, which start catches.
std::string DnrBmpSourcePipePath() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  const std::string folder = runtime != nullptr && *runtime != '\0' ? runtime : "/tmp";
  return folder + "/DnrBmpSourcePipe";
}

// Generates the type function and dnr_bmp_source_parent_class, and binds the init and class_init
// functions by their names.
G_DEFINE_TYPE(DnrBmpSource, dnr_bmp_source, GST_TYPE_PUSH_SRC)

static void dnr_bmp_source_init(DnrBmpSource* self) {
  // GObject hands out zeroed memory and runs no C++ constructors, so each member with a
  // constructor is built in place before its first use. Assigning to an unconstructed string or
  // unique_ptr would be undefined behaviour.
  new (&self->width) std::atomic<int>(kDefaultWidth);
  new (&self->height) std::atomic<int>(kDefaultHeight);
  new (&self->bitsPerPixel) std::atomic<int>(kDefaultBits);
  new (&self->frameRate) std::atomic<int>(kDefaultRate);
  new (&self->pipePath) std::string();
  new (&self->frame) std::unique_ptr<uint8_t, DnrGFree>();
  self->frameSize = 0;
  new (&self->streamTime) std::atomic<int64_t>(0);
  // 0 is a valid descriptor, so -1 marks the closed state that fill, stop and finalize test for.
  self->fd = -1;
  // TRUE makes the poll controllable, without which gst_poll_set_flushing could not wake a waiting
  // thread.
  self->poll = gst_poll_new(TRUE);
  gst_poll_fd_init(&self->pollFd);
  gst_video_info_init(&self->info);
  self->sourceBits = 0;
  self->outputBits = 0;
  self->writerSeen = false;
  // Buffers are stamped with times, so the segment has to be in time format and not in the base
  // class's default of bytes.
  gst_base_src_set_format(GST_BASE_SRC(self), GST_FORMAT_TIME);
  // As a non-live source it already produces in PAUSED, so a pipeline prerolls only once a writer
  // has delivered the first frame.
  gst_base_src_set_live(GST_BASE_SRC(self), FALSE);
}

// Undoes init: the members with non-trivial destructors are destroyed by hand, since GObject only
// releases the raw memory. The atomics need no such call. The parent's finalize comes last because
// the object must still be whole while its own members are taken down.
static void dnr_bmp_source_finalize(GObject* object) {
  DnrBmpSource* self = DNR_BMP_SOURCE(object);
  if (self->fd >= 0) ::close(self->fd);
  if (self->poll != nullptr) gst_poll_free(self->poll);
  self->pipePath.~basic_string();
  self->frame.~unique_ptr();
  G_OBJECT_CLASS(dnr_bmp_source_parent_class)->finalize(object);
}

static void dnr_bmp_source_set_property(GObject* object, guint id, const GValue* value, GParamSpec* property) {
  DnrBmpSource* self = DNR_BMP_SOURCE(object);
  // The frame rate skips the state check because fill reads it anew for each buffer. The state is
  // read under the object lock; in PAUSED or PLAYING a change of the other properties is dropped
  // with a warning and the old value stays.
  if (id != PROP_FRAME_RATE) {
    // Width, height and depth are fixed from negotiation on.
    GST_OBJECT_LOCK(self);
    const GstState state = GST_STATE(self);
    GST_OBJECT_UNLOCK(self);
    if (state > GST_STATE_READY) {
      GST_WARNING_OBJECT(self, "%s can only be changed in the NULL or READY state", property->name);
      return;
    }
  }
  switch (id) {
    case PROP_WIDTH: self->width = g_value_get_int(value); break;
    case PROP_HEIGHT: self->height = g_value_get_int(value); break;
    case PROP_BITS_PER_PIXEL: self->bitsPerPixel = g_value_get_int(value); break;
    case PROP_FRAME_RATE: self->frameRate = g_value_get_int(value); break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, property); break;
  }
}

static void dnr_bmp_source_get_property(GObject* object, guint id, GValue* value, GParamSpec* property) {
  DnrBmpSource* self = DNR_BMP_SOURCE(object);
  switch (id) {
    case PROP_WIDTH: g_value_set_int(value, self->width); break;
    case PROP_HEIGHT: g_value_set_int(value, self->height); break;
    case PROP_BITS_PER_PIXEL: g_value_set_int(value, self->bitsPerPixel); break;
    case PROP_FRAME_RATE: g_value_set_int(value, self->frameRate); break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, property); break;
  }
}

// The formats by the pipe's depth: the pipe's own first, then the deeper
// ones it converts to, then the shallower ones (black frames).
static GstCaps* dnr_bmp_source_get_caps(GstBaseSrc* base, GstCaps* filter) {
  DnrBmpSource* self = DNR_BMP_SOURCE(base);
  // Loaded once, so that the choice of the order below rests on a single value.
  const int bits = self->bitsPerPixel;
  // The order is the preference: where downstream accepts several formats, the base class's
  // default fixation keeps the first. A depth of 24 therefore gives BGR, then BGRx, and GRAY8 only
  // if nothing else links.
  static const int kOrder8[] = {8, 24, 32};
  static const int kOrder24[] = {24, 32, 8};
  static const int kOrder32[] = {32, 24, 8};
  const int* order = bits == 8 ? kOrder8 : bits == 24 ? kOrder24 : bits == 32 ? kOrder32 : nullptr;
  // A depth the pipe's frames cannot have offers no format of its own; the
  // link takes the template's, so that the start refuses the depth by name
  // rather than the link failing without a word of why.
  if (order == nullptr) {
    GstCaps* any = gst_static_pad_template_get_caps(&src_template);
    if (filter == nullptr) return any;
    // Intersecting with the filter first keeps the filter's order of preference. The result is a
    // new reference for the caller; the filter stays the caller's, and only the local caps are
    // released.
    GstCaps* both = gst_caps_intersect_full(filter, any, GST_CAPS_INTERSECT_FIRST);
    gst_caps_unref(any);
    return both;
  }
  GstCaps* caps = gst_caps_new_empty();
  for (int i = 0; i < 3; ++i) {
    // The call is variadic, so each atomic is cast to a plain int before it is passed, and the
    // nullptr ends the list of fields.
    gst_caps_append_structure(
        caps, gst_structure_new("video/x-raw", "format", G_TYPE_STRING, FormatOf(order[i]), "width", G_TYPE_INT,
                                static_cast<int>(self->width), "height", G_TYPE_INT, static_cast<int>(self->height),
                                "framerate", GST_TYPE_FRACTION, static_cast<int>(self->frameRate), 1, nullptr));
  }
  if (filter != nullptr) {
    GstCaps* both = gst_caps_intersect_full(filter, caps, GST_CAPS_INTERSECT_FIRST);
    gst_caps_unref(caps);
    caps = both;
  }
  return caps;
}

// Frames whose output buffer is larger than a block of the base class
// (guint bytes) are refused here with an error on the bus, before any
// buffer is made; the pipe frame allocated at the start goes with them.
static gboolean dnr_bmp_source_set_caps(GstBaseSrc* base, GstCaps* caps) {
  DnrBmpSource* self = DNR_BMP_SOURCE(base);
  GstVideoInfo info;
  const int sourceBits = self->bitsPerPixel;
  const int width = self->width, height = self->height;
  if (!gst_video_info_from_caps(&info, caps)) {
    // The message takes the size from the properties, because info holds nothing usable after a
    // failed parse.
    GST_ELEMENT_ERROR(self, CORE, NEGOTIATION, ("A frame of %d x %d pixels at %d bits does not fit", width, height,
                                                sourceBits),
                      ("no video buffer describes the frames of these caps"));
    // Gives the large allocation back at once; a later fill would find no frame and fail.
    self->frame.reset();
    return FALSE;
  }
  const int outputBits = BitsOf(GST_VIDEO_INFO_FORMAT(&info));
  if (outputBits == 0 || FormatOf(sourceBits) == nullptr) return FALSE;
  // The pipe frame is sized by the source depth, the output buffer by the negotiated format
  // including line padding. 10 x 4 grey pixels are 40 pipe bytes but a 48-byte GRAY8 buffer with
  // lines of 12.
  const uint64_t frameSize = static_cast<uint64_t>(sourceBits / 8) * static_cast<uint64_t>(GST_VIDEO_INFO_WIDTH(&info)) *
                             static_cast<uint64_t>(GST_VIDEO_INFO_HEIGHT(&info));
  const uint64_t blockSize = GST_VIDEO_INFO_SIZE(&info);
  // The block size is a guint, so a larger value would be cut by the cast further down. Grey
  // frames of 32768 x 32769 need only 1073774592 pipe bytes, but 4295098368 as BGRx, which is past
  // the limit of 4294967295.
  if (blockSize > G_MAXUINT) {
    GST_ELEMENT_ERROR(self, CORE, NEGOTIATION,
                      ("A frame of %d x %d pixels at %d bits does not fit", GST_VIDEO_INFO_WIDTH(&info),
                       GST_VIDEO_INFO_HEIGHT(&info), sourceBits),
                      ("its %d-bit buffer of %" G_GUINT64_FORMAT " bytes is larger than a block of %u bytes",
                       outputBits, blockSize, G_MAXUINT));
    self->frame.reset();
    return FALSE;
  }
  // The caps carry the size the start allocated the pipe frame for.
  if (!self->frame || frameSize != self->frameSize) {
    GST_ELEMENT_ERROR(self, CORE, NEGOTIATION, (nullptr),
                      ("caps of %d x %d pixels for a pipe frame of %zu bytes", GST_VIDEO_INFO_WIDTH(&info),
                       GST_VIDEO_INFO_HEIGHT(&info), self->frameSize));
    return FALSE;
  }
  // The negotiated values are stored only after every check has passed, so a refused set of caps
  // leaves the former ones in place.
  self->info = info;
  self->outputBits = outputBits;
  self->sourceBits = sourceBits;
  // The base class allocates the buffers handed to fill with this size, so each one holds exactly
  // one output picture.
  gst_base_src_set_blocksize(base, static_cast<guint>(blockSize));
  GST_DEBUG_OBJECT(self, "negotiated %d-bit output of a %d-bit pipe, buffer size %u", outputBits, sourceBits,
                   static_cast<guint>(blockSize));
  return TRUE;
}

// The pipe frame of the fixed width, height and depth. One that cannot be
// allocated fails the start with an error on the bus: the state change is
// refused before a streaming thread runs, so that no stream has to end
// after the error.
static gboolean AllocatePipeFrame(DnrBmpSource* self) {
  const int bits = self->bitsPerPixel, width = self->width, height = self->height;
  // The product cannot overflow 64 bits: four bytes times two dimensions of at most 2^31 - 1 stay
  // just below 2^64. The default 1280 x 1024 at 8 bits gives 1310720 bytes.
  const uint64_t frameSize =
      static_cast<uint64_t>(bits / 8) * static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
  std::unique_ptr<uint8_t, DnrGFree> frame;
  // The size check matters where gsize is narrower than 64 bits. g_try_malloc returns null on
  // failure, where g_malloc would abort the whole process.
  if (frameSize <= G_MAXSIZE) frame.reset(static_cast<uint8_t*>(g_try_malloc(static_cast<gsize>(frameSize))));
  if (!frame) {
    GST_ELEMENT_ERROR(self, CORE, NEGOTIATION, ("A frame of %d x %d pixels at %d bits does not fit", width, height, bits),
                      ("no memory for a pipe frame of %" G_GUINT64_FORMAT " bytes", frameSize));
    return FALSE;
  }
  self->frame = std::move(frame);
  self->frameSize = static_cast<size_t>(frameSize);
  return TRUE;
}

// Declared ahead because a start that fails late undoes itself through stop.
static gboolean dnr_bmp_source_stop(GstBaseSrc* base);

// The FIFO, made for this user only or taken when it is this user's FIFO;
// its read end without blocking, waited on through the poll.
static gboolean dnr_bmp_source_start(GstBaseSrc* base) {
  DnrBmpSource* self = DNR_BMP_SOURCE(base);
  // A depth the property's range lets through but the pipe's frames cannot
  // have (16, say) is refused by name; no format is offered for it either.
  const int bits = self->bitsPerPixel;
  if (FormatOf(bits) == nullptr) {
    GST_ELEMENT_ERROR(self, RESOURCE, SETTINGS, ("Bits per pixel must be 8, 24 or 32, not %d", bits),
                      ("the pipe's frames have one grey byte, three or four bytes per pixel"));
    return FALSE;
  }
  // An exception must not travel through GStreamer's C frames, so it becomes an error on the bus.
  try {
    self->pipePath = DnrBmpSourcePipePath();
  } catch (const std::exception& error) {
    GST_ELEMENT_ERROR(self, RESOURCE, OPEN_READ, ("Could not create named pipe"), ("%s", error.what()));
    return FALSE;
  }
  const char* path = self->pipePath.c_str();
  // An entry that already exists is accepted for now, whatever its kind; the lstat below decides
  // whether it is usable.
  if (::mkfifo(path, 0600) != 0 && errno != EEXIST) {
    GST_ELEMENT_ERROR(self, RESOURCE, OPEN_READ, ("Could not create named pipe"),
                      ("mkfifo %s: %s", path, g_strerror(errno)));
    return FALSE;
  }
  struct stat st {};
  // lstat does not follow a symbolic link, so a link at this path fails the FIFO test. Any
  // permission bit for group or others also refuses it: mode 0600 passes, 0666 does not.
  if (::lstat(path, &st) != 0 || !S_ISFIFO(st.st_mode) || st.st_uid != ::getuid() || (st.st_mode & 077) != 0) {
    GST_ELEMENT_ERROR(self, RESOURCE, OPEN_READ, ("Could not create named pipe"),
                      ("%s is not a FIFO of this user's own", path));
    return FALSE;
  }
  // Without O_NONBLOCK the open itself would block until a writer came, out of reach of unlock. It
  // also makes an empty pipe with a writer answer EAGAIN, on which ReadFrame relies.
  self->fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (self->fd < 0) {
    GST_ELEMENT_ERROR(self, RESOURCE, OPEN_READ, ("Could not create named pipe"),
                      ("open %s: %s", path, g_strerror(errno)));
    return FALSE;
  }
  // The descriptor has to be entered in pollFd before it is added, and read interest is set on the
  // added entry.
  gst_poll_fd_init(&self->pollFd);
  self->pollFd.fd = self->fd;
  gst_poll_add_fd(self->poll, &self->pollFd);
  gst_poll_fd_ctl_read(self->poll, &self->pollFd, TRUE);
  gst_poll_set_flushing(self->poll, FALSE);
  self->streamTime = 0;
  self->writerSeen = false;
  // The allocation comes after the descriptor is open and in the poll, so its failure goes through
  // stop, which takes both back.
  if (!AllocatePipeFrame(self)) {
    dnr_bmp_source_stop(base);
    return FALSE;
  }
  return TRUE;
}

static gboolean dnr_bmp_source_stop(GstBaseSrc* base) {
  DnrBmpSource* self = DNR_BMP_SOURCE(base);
  // Tolerates a start that never opened the pipe. The descriptor leaves the poll before it is
  // closed, so the poll never holds a number the system may give to another file.
  if (self->fd >= 0) {
    gst_poll_remove_fd(self->poll, &self->pollFd);
    ::close(self->fd);
    self->fd = -1;
  }
  gst_poll_fd_init(&self->pollFd);
  self->frame.reset();
  self->frameSize = 0;
  // The FIFO stays for the next run and its writers.
  return TRUE;
}

// Called from another thread to end a wait: gst_poll_wait then fails with EBUSY and ReadFrame
// returns FLUSHING.
static gboolean dnr_bmp_source_unlock(GstBaseSrc* base) {
  gst_poll_set_flushing(DNR_BMP_SOURCE(base)->poll, TRUE);
  return TRUE;
}

static gboolean dnr_bmp_source_unlock_stop(GstBaseSrc* base) {
  DnrBmpSource* self = DNR_BMP_SOURCE(base);
  // While the flag is set each wait fails at once, so it has to be cleared before streaming
  // resumes; stamps then begin at 0 again.
  gst_poll_set_flushing(self->poll, FALSE);
  self->streamTime = 0;
  return TRUE;
}

static gboolean dnr_bmp_source_event(GstBaseSrc* base, GstEvent* event) {
  DnrBmpSource* self = DNR_BMP_SOURCE(base);
  if (GST_EVENT_TYPE(event) == GST_EVENT_QOS) {
    GstQOSType type;
    gdouble proportion;
    GstClockTimeDiff diff;
    GstClockTime timestamp;
    // The lateness comes in nanoseconds and is divided into 100 ns units: 100000000 ns moves
    // streamTime on by 1000000, a tenth of a second. Zero or negative values change nothing, and
    // the parent class still gets the event.
    gst_event_parse_qos(event, &type, &proportion, &diff, &timestamp);
    // A late sink moves the stream on by its lateness.
    if (diff > 0) self->streamTime += diff / 100;
  }
  return GST_BASE_SRC_CLASS(dnr_bmp_source_parent_class)->event(base, event);
}

// Reads one whole frame: waits for a writer and for data. GST_FLOW_OK with
// the frame, EOS when the writer has gone, FLUSHING when unlocked, ERROR
// for any other failure.
static GstFlowReturn ReadFrame(DnrBmpSource* self) {
  const size_t size = self->frameSize;
  GST_DEBUG_OBJECT(self, "Waiting for %zu Bytes from Pipe", size);
  // A read may return any part of a frame, so pieces are gathered until the frame is full. Bytes
  // of a frame cut short by the writer's end are dropped with the end of stream.
  size_t filled = 0;
  while (filled < size) {
    const ssize_t got = ::read(self->fd, self->frame.get() + filled, size - filled);
    if (got > 0) {
      self->writerSeen = true;
      filled += static_cast<size_t>(got);
      GST_LOG_OBJECT(self, "%zd Bytes received, Filling level = %zu", got, filled);
      continue;
    }
    // A read of 0 bytes also occurs before any writer has opened the FIFO; only writerSeen tells
    // that from a writer that has left.
    if (got == 0 && self->writerSeen) {
      // End of file: the writer has closed its end.
      GST_DEBUG_OBJECT(self, "the writer has gone after %zu of %zu bytes", filled, size);
      return GST_FLOW_EOS;
    }
    if (got < 0) {
      if (errno == EINTR) continue;
      if (errno != EAGAIN) {
        GST_ELEMENT_ERROR(self, RESOURCE, READ, (nullptr), ("read from the pipe: %s", g_strerror(errno)));
        return GST_FLOW_ERROR;
      }
      self->writerSeen = true;  // a writer is there, its data is not yet
    }
    // No writer yet (end of file before any) or no data yet: wait. The poll
    // reports a hang-up only for a writer that came after the FIFO was
    // opened.
    const gint ready = gst_poll_wait(self->poll, GST_CLOCK_TIME_NONE);
    // Signals and spurious wake-ups go back to the read; the bytes gathered so far are kept in
    // filled.
    if (ready < 0) {
      if (errno == EBUSY) return GST_FLOW_FLUSHING;
      if (errno == EINTR || errno == EAGAIN) continue;
      GST_ELEMENT_ERROR(self, RESOURCE, READ, (nullptr), ("waiting on the pipe: %s", g_strerror(errno)));
      return GST_FLOW_ERROR;
    }
    if (gst_poll_fd_has_error(self->poll, &self->pollFd)) {
      GST_ELEMENT_ERROR(self, RESOURCE, READ, (nullptr), ("the pipe reports an error"));
      return GST_FLOW_ERROR;
    }
    // Covers a writer that opened and closed without sending anything: the next read returns 0 and
    // now counts as the end of the stream.
    if (gst_poll_fd_has_closed(self->poll, &self->pollFd)) self->writerSeen = true;
  }
  GST_LOG_OBJECT(self, "New Frame read");
  return GST_FLOW_OK;
}

static GstFlowReturn dnr_bmp_source_fill(GstPushSrc* push, GstBuffer* buffer) {
  DnrBmpSource* self = DNR_BMP_SOURCE(push);
  // Nothing can be read without an open pipe and an agreed size; a frameSize of 0 would let
  // ReadFrame succeed without reading.
  if (self->fd < 0) return GST_FLOW_ERROR;
  if (!self->frame || self->frameSize == 0 || GST_VIDEO_INFO_SIZE(&self->info) == 0) {
    GST_ELEMENT_ERROR(self, CORE, NEGOTIATION, (nullptr), ("no frame size negotiated"));
    return GST_FLOW_ERROR;
  }
  GstMapInfo map;
  if (!gst_buffer_map(buffer, &map, GST_MAP_WRITE)) return GST_FLOW_ERROR;
  GST_DEBUG_OBJECT(self, "FillBuffer: Buffersize = %u", static_cast<unsigned>(map.size));
  const GstFlowReturn read = ReadFrame(self);
  // Each way out after the map has to unmap the buffer, and the flow value goes to the base class
  // unchanged.
  if (read != GST_FLOW_OK) {
    gst_buffer_unmap(buffer, &map);
    GST_DEBUG_OBJECT(self, "FillBuffer: ReadImageFromPipe signals %d", read);
    return read;
  }
  const int width = GST_VIDEO_INFO_WIDTH(&self->info);
  const int height = GST_VIDEO_INFO_HEIGHT(&self->info);
  const size_t stride = static_cast<size_t>(GST_VIDEO_INFO_PLANE_STRIDE(&self->info, 0));
  const int s = self->sourceBits, d = self->outputBits;
  // Must list the same depth pairs that ConvertPipeFrame writes. For any other pair, 32 to 24 for
  // instance, it leaves the output untouched, so the whole buffer is cleared to black first.
  const bool writesAll = d == s || (s == 8 && (d == 24 || d == 32)) || (s == 24 && d == 32);
  if (!writesAll) {
    std::memset(map.data, 0, map.size);
  } else {
    // Only the line padding is left for zeros.
    const size_t pixels = static_cast<size_t>(width) * (d / 8);
    // Buffers from a pool can still hold old bytes. With 10 grey pixels in lines of 12 bytes, the
    // last 2 of each line are cleared; the statement after it clears what lies behind the last
    // line.
    if (pixels < stride)
      for (int y = 0; y < height; ++y) std::memset(map.data + y * stride + pixels, 0, stride - pixels);
    if (stride * height < map.size) std::memset(map.data + stride * height, 0, map.size - stride * height);
  }
  dnr::ConvertPipeFrame(self->frame.get(), s, map.data, d, width, height, stride);
  gst_buffer_unmap(buffer, &map);

  const int rate = std::max(1, static_cast<int>(self->frameRate));
  const int64_t start = self->streamTime;
  // Integer division drops the rest: 25 frames per second give 400000 units or 40000000 ns, while
  // 30 give 333333 units or 33333300 ns.
  const int64_t step = kUnitsPerSecond / rate;
  self->streamTime = start + step;
  GST_BUFFER_PTS(buffer) = static_cast<GstClockTime>(start) * 100;
  GST_BUFFER_DTS(buffer) = GST_CLOCK_TIME_NONE;
  GST_BUFFER_DURATION(buffer) = static_cast<GstClockTime>(step) * 100;
  // Each raw frame is a complete picture that depends on no earlier one.
  GST_BUFFER_FLAG_UNSET(buffer, GST_BUFFER_FLAG_DELTA_UNIT);
  return GST_FLOW_OK;
}

static void dnr_bmp_source_class_init(DnrBmpSourceClass* klass) {
  GObjectClass* object = G_OBJECT_CLASS(klass);
  GstElementClass* element = GST_ELEMENT_CLASS(klass);
  GstBaseSrcClass* base = GST_BASE_SRC_CLASS(klass);
  GstPushSrcClass* push = GST_PUSH_SRC_CLASS(klass);

  object->set_property = dnr_bmp_source_set_property;
  object->get_property = dnr_bmp_source_get_property;
  object->finalize = dnr_bmp_source_finalize;

  // The flag only tells tools when a change is allowed; set_property does the enforcing.
  const auto frozen =
      static_cast<GParamFlags>(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS | GST_PARAM_MUTABLE_READY);
  g_object_class_install_property(
      object, PROP_WIDTH, g_param_spec_int("width", "Width", "Frame width in pixels", 1, G_MAXINT, kDefaultWidth, frozen));
  g_object_class_install_property(object, PROP_HEIGHT,
                                  g_param_spec_int("height", "Height", "Frame height in lines", 1, G_MAXINT,
                                                   kDefaultHeight, frozen));
  // GObject can check only the bounds, so 16 passes here and is refused by start.
  g_object_class_install_property(object, PROP_BITS_PER_PIXEL,
                                  g_param_spec_int("bits-per-pixel", "Bits per pixel",
                                                   "Depth of the frames in the pipe: 8, 24 or 32 (no other depth "
                                                   "offers a format or starts)",
                                                   8, 32, kDefaultBits, frozen));
  g_object_class_install_property(
      object, PROP_FRAME_RATE,
      g_param_spec_int("frame-rate", "Frame rate", "Frames per second of the stream", 1, G_MAXINT, kDefaultRate,
                       static_cast<GParamFlags>(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS | GST_PARAM_MUTABLE_PLAYING)));

  gst_element_class_set_static_metadata(element, "Dravenor Bitmap Source", "Source/Video",
                                        "Plays raw frames written into the FIFO DnrBmpSourcePipe as video",
                                        "Dravenor");
  gst_element_class_add_static_pad_template(element, &src_template);

  base->get_caps = dnr_bmp_source_get_caps;
  base->set_caps = dnr_bmp_source_set_caps;
  base->start = dnr_bmp_source_start;
  base->stop = dnr_bmp_source_stop;
  base->unlock = dnr_bmp_source_unlock;
  base->unlock_stop = dnr_bmp_source_unlock_stop;
  base->event = dnr_bmp_source_event;
  push->fill = dnr_bmp_source_fill;

  GST_DEBUG_CATEGORY_INIT(dnr_bmp_source_debug, "dnrbmpsource", 0, "Dravenor bitmap source");
}

// Rank NONE keeps automatic pipeline building from choosing the element; it has to be asked for by
// name.
gboolean dnr_bmp_source_register(GstPlugin* plugin) {
  return gst_element_register(plugin, "dnrbmpsource", GST_RANK_NONE, DNR_TYPE_BMP_SOURCE);
}
