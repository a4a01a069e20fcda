// bench_bmpsource: frames written into a FIFO by a writer thread and played
// by "dnrbmpsource ! fakesink sync=false", against an application thread
// that reads the same frames from a FIFO of its own and pushes them, flipped
// (and widened), in new buffers into "appsrc ! fakesink sync=false" with the
// same caps. 1280 x 1024 at 8 bits as GRAY8 and as BGRx, 640 x 480 at 24
// bits as BGRx; the paths interleaved, the order alternating, five rounds; a checksum of every
// buffer compared between the paths. Prints frames/s and CPU per frame
// (min/median/max) and their ratios round by round; fails on a mismatch.
//
//   bench_bmpsource [FRAMES]

#include <fcntl.h>
#include <gst/app/gstappsrc.h>
#include <gst/gst.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "BenchHarness.h"

namespace {

namespace fs = std::filesystem;

constexpr int kRounds = 5;

struct Case {
  int width, height, bits;
  const char* format;
  int outBytes;
};

std::vector<uint8_t> MakeFrame(const Case& c, int seed) {
  std::vector<uint8_t> frame(static_cast<size_t>(c.bits / 8) * c.width * c.height);
  for (size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<uint8_t>(i * 13 + seed * 7 + (i >> 11));
  return frame;
}

// Writes `count` frames into the FIFO once a reader has opened it.
void WriteFrames(const fs::path& fifo, const std::vector<std::vector<uint8_t>>& frames, int count) {
  const int fd = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return;
  for (int i = 0; i < count; ++i) {
    const std::vector<uint8_t>& frame = frames[static_cast<size_t>(i) % frames.size()];
    size_t done = 0;
    while (done < frame.size()) {
      const ssize_t n = ::write(fd, frame.data() + done, frame.size() - done);
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
  }
  ::close(fd);
}

uint64_t Checksum(const uint8_t* data, size_t size) {
  uint64_t sum = 1469598103934665603ull;
  for (size_t i = 0; i < size; i += 8) {
    uint64_t word = 0;
    for (size_t k = 0; k < 8 && i + k < size; ++k) word |= static_cast<uint64_t>(data[i + k]) << (8 * k);
    sum = (sum ^ word) * 1099511628211ull;
  }
  return sum;
}

void OnHandoff(GstElement*, GstBuffer* buffer, GstPad*, gpointer data) {
  auto* sums = static_cast<std::vector<uint64_t>*>(data);
  GstMapInfo map;
  if (!gst_buffer_map(buffer, &map, GST_MAP_READ)) return;
  sums->push_back(Checksum(map.data, map.size));
  gst_buffer_unmap(buffer, &map);
}

std::string Caps(const Case& c) {
  return std::string("video/x-raw,format=") + c.format + ",width=" + std::to_string(c.width) +
         ",height=" + std::to_string(c.height) + ",framerate=25/1";
}

// Runs a pipeline to its end of stream; the checksums of what fakesink got.
bool RunToEos(GstElement* pipeline, std::vector<uint64_t>& sums) {
  GstElement* sink = gst_bin_get_by_name(GST_BIN(pipeline), "sink");
  g_signal_connect(sink, "handoff", G_CALLBACK(OnHandoff), &sums);
  gst_object_unref(sink);
  gst_element_set_state(pipeline, GST_STATE_PLAYING);
  GstBus* bus = gst_element_get_bus(pipeline);
  GstMessage* message =
      gst_bus_timed_pop_filtered(bus, 120 * GST_SECOND, static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
  const bool ok = message != nullptr && GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS;
  if (message != nullptr) gst_message_unref(message);
  gst_object_unref(bus);
  gst_element_set_state(pipeline, GST_STATE_NULL);
  return ok;
}

// Frames/s and the process's CPU per frame of a run.
void Figures(const bench::Span& span, int count, bench::Sample& sample) {
  sample.Set("frames/s", count / span.wall);
  sample.Set("CPU ms/frame", span.processCpu * 1000 / count);
}

bool Ours(const Case& c, const fs::path& folder, const std::vector<std::vector<uint8_t>>& frames, int count,
          std::vector<uint64_t>& sums, bench::Sample& sample) {
  const std::string description = "dnrbmpsource width=" + std::to_string(c.width) +
                                  " height=" + std::to_string(c.height) + " bits-per-pixel=" + std::to_string(c.bits) +
                                  " ! " + Caps(c) + " ! fakesink name=sink sync=false signal-handoffs=true";
  GstElement* pipeline = gst_parse_launch(description.c_str(), nullptr);
  const bench::Stopwatch watch;
  std::thread writer(WriteFrames, folder / "DnrBmpSourcePipe", std::cref(frames), count);
  const bool ok = RunToEos(pipeline, sums);
  writer.join();
  Figures(watch.Elapsed(), count, sample);
  gst_object_unref(pipeline);
  if (!ok) std::fprintf(stderr, "our pipeline did not reach its end\n");
  return ok;
}

// The application's own reader: whole frames from the FIFO, flipped into
// new buffers of the output format.
void PeerFeed(GstElement* appsrc, const Case& c, const fs::path& fifo) {
  const int fd = ::open(fifo.c_str(), O_RDONLY | O_CLOEXEC);
  const size_t in = static_cast<size_t>(c.bits / 8);
  const size_t lineIn = in * c.width;
  const size_t stride = (static_cast<size_t>(c.width) * c.outBytes + 3) / 4 * 4;
  std::vector<uint8_t> frame(lineIn * c.height);
  GstClockTime pts = 0;
  for (;;) {
    size_t filled = 0;
    while (filled < frame.size()) {
      const ssize_t n = ::read(fd, frame.data() + filled, frame.size() - filled);
      if (n <= 0) break;
      filled += static_cast<size_t>(n);
    }
    if (filled < frame.size()) break;
    GstBuffer* buffer = gst_buffer_new_allocate(nullptr, stride * c.height, nullptr);
    GstMapInfo map;
    gst_buffer_map(buffer, &map, GST_MAP_WRITE);
    std::fill(map.data, map.data + map.size, 0);
    for (int k = 0; k < c.height; ++k) {
      const uint8_t* from = frame.data() + k * lineIn;
      uint8_t* to = map.data + (c.height - 1 - k) * stride;
      if (static_cast<int>(in) == c.outBytes) {
        std::copy(from, from + lineIn, to);
      } else {
        for (int x = 0; x < c.width; ++x)
          for (int b = 0; b < 3; ++b) to[x * c.outBytes + b] = in == 1 ? from[x] : from[x * in + b];
      }
    }
    gst_buffer_unmap(buffer, &map);
    GST_BUFFER_PTS(buffer) = pts;
    GST_BUFFER_DURATION(buffer) = 40 * GST_MSECOND;
    pts += 40 * GST_MSECOND;
    if (gst_app_src_push_buffer(GST_APP_SRC(appsrc), buffer) != GST_FLOW_OK) break;
  }
  ::close(fd);
  gst_app_src_end_of_stream(GST_APP_SRC(appsrc));
}

bool Peer(const Case& c, const fs::path& folder, const std::vector<std::vector<uint8_t>>& frames, int count,
          std::vector<uint64_t>& sums, bench::Sample& sample) {
  const fs::path fifo = folder / "PeerPipe";
  ::mkfifo(fifo.c_str(), 0600);
  const std::string description = "appsrc name=src format=time caps=\"" + Caps(c) +
                                  "\" ! fakesink name=sink sync=false signal-handoffs=true";
  GstElement* pipeline = gst_parse_launch(description.c_str(), nullptr);
  GstElement* appsrc = gst_bin_get_by_name(GST_BIN(pipeline), "src");
  g_object_set(appsrc, "max-bytes", static_cast<guint64>(8) << 20, "block", TRUE, nullptr);
  const bench::Stopwatch watch;
  std::thread writer(WriteFrames, fifo, std::cref(frames), count);
  std::thread feeder(PeerFeed, appsrc, std::cref(c), fifo);
  const bool ok = RunToEos(pipeline, sums);
  feeder.join();
  writer.join();
  Figures(watch.Elapsed(), count, sample);
  gst_object_unref(appsrc);
  gst_object_unref(pipeline);
  if (!ok) std::fprintf(stderr, "the peer pipeline did not reach its end\n");
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
  gst_init(nullptr, nullptr);
  GstPlugin* plugin = gst_plugin_load_file(BMPSOURCE_PLUGIN, nullptr);
  if (plugin == nullptr) {
    std::fprintf(stderr, "cannot load %s\n", BMPSOURCE_PLUGIN);
    return 2;
  }
  gst_object_unref(plugin);
  char pattern[] = "/tmp/bench-bmpsource-XXXXXX";
  if (::mkdtemp(pattern) == nullptr) return 2;
  const fs::path folder = pattern;
  // A runtime folder of this run's own, and the element's FIFO made in it
  // before the first pipeline starts: the first writer finds it there
  // however late the element starts, and no other run's pipe is met.
  ::setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
  if (::mkfifo((folder / "DnrBmpSourcePipe").c_str(), 0600) != 0) return 2;

  const Case cases[] = {{1280, 1024, 8, "GRAY8", 1}, {1280, 1024, 8, "BGRx", 4}, {640, 480, 24, "BGRx", 4}};
  bool mismatch = false;
  for (const Case& c : cases) {
    std::vector<std::vector<uint8_t>> frames;
    for (int i = 0; i < 4; ++i) frames.push_back(MakeFrame(c, i));
    std::vector<uint64_t> a, b;
    bench::Rounds r(kRounds);
    const size_t ours = r.Side("dnrbmpsource", [&](bench::Sample& sample) {
      a.clear();
      return Ours(c, folder, frames, count, a, sample);
    });
    const size_t peer = r.Side("appsrc peer", [&](bench::Sample& sample) {
      b.clear();
      return Peer(c, folder, frames, count, b, sample);
    });
    r.Check([&](int) {
      if (a == b && a.size() == static_cast<size_t>(count)) return true;
      std::fprintf(stderr, "%dx%d %d -> %s: %zu and %zu buffers, checksums %s\n", c.width, c.height, c.bits, c.format,
                   a.size(), b.size(), a == b ? "equal" : "differ");
      return false;
    });
    mismatch = !r.Go() || mismatch;
    bench::Heading("%d x %d, %d-bit pipe as %s, %d frames x %d rounds", c.width, c.height, c.bits, c.format, count,
                   kRounds);
    r.PrintSides();
    r.PrintRatio(ours, peer, "frames/s");
    r.PrintRatio(ours, peer, "CPU ms/frame");
  }
  std::error_code ignored;
  fs::remove_all(folder, ignored);
  if (mismatch) {
    std::fprintf(stderr, "the paths delivered different buffers\n");
    return 1;
  }
  return 0;
}
