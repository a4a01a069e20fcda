// The element "dnrbmpsource", loaded from its plug-in file and read through
// GStreamer's appsink, gst-inspect-1.0 and gst-launch-1.0; frames are
// written into its FIFO as an outside writer would.

#include <fcntl.h>
#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "PipeFrame.h"

namespace {

namespace fs = std::filesystem;

std::string Shell(const std::string& command) {
  std::string output;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return output;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
  ::pclose(pipe);
  return output;
}

// The writer end of the FIFO, opened once the element has made it.
class Writer {
 public:
  explicit Writer(const fs::path& fifo) {
    for (int i = 0; i < 500 && !fs::exists(fifo); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    m_fd = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
  }
  ~Writer() { Close(); }
  bool Open() const { return m_fd >= 0; }
  bool Write(const std::vector<uint8_t>& bytes, size_t pieces = 1) {
    size_t done = 0;
    for (size_t i = 0; i < pieces; ++i) {
      const size_t end = i + 1 == pieces ? bytes.size() : bytes.size() * (i + 1) / pieces;
      while (done < end) {
        const ssize_t n = ::write(m_fd, bytes.data() + done, end - done);
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
      }
      if (pieces > 1) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  }
  void Close() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
  }

 private:
  int m_fd = -1;
};

class BmpSource : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    gst_init(nullptr, nullptr);
    GstPlugin* plugin = gst_plugin_load_file(BMPSOURCE_PLUGIN, nullptr);
    ASSERT_NE(plugin, nullptr) << BMPSOURCE_PLUGIN;
    gst_object_unref(plugin);
  }
  void SetUp() override {
    char pattern[] = "/tmp/bmpsource-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    m_root = pattern;
    const char* old = std::getenv("XDG_RUNTIME_DIR");
    m_oldRuntime = old != nullptr ? old : "";
    ::setenv("XDG_RUNTIME_DIR", m_root.c_str(), 1);
  }
  void TearDown() override {
    Stop();
    ::setenv("XDG_RUNTIME_DIR", m_oldRuntime.c_str(), 1);
    std::error_code ignored;
    fs::remove_all(m_root, ignored);
  }
  fs::path Fifo() const { return m_root / "DnrBmpSourcePipe"; }

  // "dnrbmpsource <props> ! <caps> ! appsink", set playing.
  void Start(const std::string& properties, const std::string& caps = "", bool play = true) {
    const std::string description = "dnrbmpsource name=src " + properties + (caps.empty() ? "" : " ! " + caps) +
                                    " ! appsink name=sink sync=false";
    GError* error = nullptr;
    m_pipeline = gst_parse_launch(description.c_str(), &error);
    ASSERT_EQ(error, nullptr) << (error != nullptr ? error->message : "");
    m_sink = gst_bin_get_by_name(GST_BIN(m_pipeline), "sink");
    m_source = gst_bin_get_by_name(GST_BIN(m_pipeline), "src");
    if (play) gst_element_set_state(m_pipeline, GST_STATE_PLAYING);
  }
  void Stop() {
    if (m_pipeline == nullptr) return;
    gst_element_set_state(m_pipeline, GST_STATE_NULL);
    gst_object_unref(m_sink);
    gst_object_unref(m_source);
    gst_object_unref(m_pipeline);
    m_pipeline = m_sink = m_source = nullptr;
  }
  struct Buffer {
    std::vector<uint8_t> bytes;
    GstClockTime pts = GST_CLOCK_TIME_NONE, duration = GST_CLOCK_TIME_NONE;
    std::string caps;
    bool delta = false;
  };
  // The next buffer; none at the end of the stream (or after 5 s).
  std::optional<Buffer> Pull() {
    GstSample* sample = gst_app_sink_try_pull_sample(GST_APP_SINK(m_sink), 5 * GST_SECOND);
    if (sample == nullptr) return std::nullopt;
    Buffer out;
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    GstMapInfo map;
    gst_buffer_map(buffer, &map, GST_MAP_READ);
    out.bytes.assign(map.data, map.data + map.size);
    gst_buffer_unmap(buffer, &map);
    out.pts = GST_BUFFER_PTS(buffer);
    out.duration = GST_BUFFER_DURATION(buffer);
    out.delta = GST_BUFFER_FLAG_IS_SET(buffer, GST_BUFFER_FLAG_DELTA_UNIT);
    gchar* caps = gst_caps_to_string(gst_sample_get_caps(sample));
    out.caps = caps;
    g_free(caps);
    gst_sample_unref(sample);
    return out;
  }
  // The first error message of the bus within 5 s; empty when none.
  std::string BusError() {
    GstBus* bus = gst_element_get_bus(m_pipeline);
    GstMessage* message = gst_bus_timed_pop_filtered(bus, 5 * GST_SECOND, GST_MESSAGE_ERROR);
    gst_object_unref(bus);
    if (message == nullptr) return {};
    GError* error = nullptr;
    gst_message_parse_error(message, &error, nullptr);
    std::string text = error->message;
    g_error_free(error);
    gst_message_unref(message);
    return text;
  }
  bool AtEos() { return gst_app_sink_is_eos(GST_APP_SINK(m_sink)); }

  fs::path m_root;
  std::string m_oldRuntime;
  GstElement* m_pipeline = nullptr;
  GstElement* m_sink = nullptr;
  GstElement* m_source = nullptr;
};

TEST_F(BmpSource, TheDefaultsNegotiateGreyFramesAtTwentyFivePerSecond) {
  Start("");
  Writer writer(Fifo());
  ASSERT_TRUE(writer.Open());
  std::vector<uint8_t> frame(1280u * 1024u);
  for (size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<uint8_t>(i / 1280);  // the line number
  ASSERT_TRUE(writer.Write(frame));
  ASSERT_TRUE(writer.Write(frame));
  writer.Close();
  const auto first = Pull();
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(first->caps, "video/x-raw, format=(string)GRAY8, width=(int)1280, height=(int)1024, "
                         "framerate=(fraction)25/1");
  EXPECT_EQ(first->bytes.size(), 1310720u);
  EXPECT_EQ(first->pts, 0u);
  EXPECT_EQ(first->duration, 40000000u);
  EXPECT_FALSE(first->delta);
  EXPECT_EQ(first->bytes[0], 1023 % 256);  // the pipe's last line is the top one
  EXPECT_EQ(first->bytes[1023u * 1280u], 0);
  const auto second = Pull();
  ASSERT_TRUE(second.has_value());
  EXPECT_EQ(second->pts, 40000000u);
  EXPECT_EQ(second->duration, 40000000u);
  EXPECT_FALSE(Pull().has_value());
  EXPECT_TRUE(AtEos());
}

TEST_F(BmpSource, ThirtyFramesPerSecondAndTheQualityMessages) {
  Start("width=8 height=2 frame-rate=30");
  Writer writer(Fifo());
  const std::vector<uint8_t> frame(16, 7);
  ASSERT_TRUE(writer.Write(frame));
  auto buffer = Pull();
  ASSERT_TRUE(buffer.has_value());
  EXPECT_EQ(buffer->duration, 33333300u);
  g_object_set(m_source, "frame-rate", 25, nullptr);  // read per buffer
  // A late sink moves the stream on; an early or punctual one does not.
  struct Case {
    GstClockTimeDiff diff;
    GstClockTime pts;
  } cases[] = {{100000000, 33333300u + 100000000u}, {0, 33333300u + 140000000u}, {-5000000, 33333300u + 180000000u}};
  for (const Case& c : cases) {
    ASSERT_TRUE(gst_element_send_event(m_sink, gst_event_new_qos(GST_QOS_TYPE_UNDERFLOW, 1.0, c.diff, buffer->pts)));
    ASSERT_TRUE(writer.Write(frame));
    buffer = Pull();
    ASSERT_TRUE(buffer.has_value());
    EXPECT_EQ(buffer->pts, c.pts) << c.diff;
    EXPECT_EQ(buffer->duration, 40000000u);
  }
}

TEST_F(BmpSource, DepthsConvertOrGiveBlackFrames) {
  struct Case {
    int bits;
    const char* format;
    std::vector<uint8_t> pixel;     // one pipe pixel
    std::vector<uint8_t> expected;  // its output bytes
  } cases[] = {
      {8, "BGR", {0x80}, {0x80, 0x80, 0x80}},
      {8, "BGRx", {0x80}, {0x80, 0x80, 0x80, 0x00}},
      {24, "BGRx", {1, 2, 3}, {1, 2, 3, 0}},
      {24, "BGR", {1, 2, 3}, {1, 2, 3}},
      {32, "BGR", {1, 2, 3, 4}, {0, 0, 0}},
      {24, "GRAY8", {1, 2, 3}, {0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.bits) + " -> " + c.format);
    Start("width=4 height=2 bits-per-pixel=" + std::to_string(c.bits), std::string("video/x-raw,format=") + c.format);
    Writer writer(Fifo());
    std::vector<uint8_t> frame;
    for (int i = 0; i < 8; ++i) frame.insert(frame.end(), c.pixel.begin(), c.pixel.end());
    ASSERT_TRUE(writer.Write(frame));
    writer.Close();
    const auto buffer = Pull();
    ASSERT_TRUE(buffer.has_value());
    std::vector<uint8_t> expected;
    const size_t stride = (4 * c.expected.size() + 3) / 4 * 4;
    for (int line = 0; line < 2; ++line) {
      for (int x = 0; x < 4; ++x) expected.insert(expected.end(), c.expected.begin(), c.expected.end());
      expected.resize((line + 1) * stride, 0);
    }
    EXPECT_EQ(buffer->bytes, expected);
    Stop();
  }
  // No format for 16 bits, and still a link: what stops it is the start,
  // with the error that names the depths there are (as a pipeline typed on
  // the command line reports it), not a link that fails without a reason.
  GError* error = nullptr;
  GstElement* pipeline =
      gst_parse_launch("dnrbmpsource bits-per-pixel=16 width=4 height=2 ! appsink name=sink", &error);
  ASSERT_EQ(error, nullptr) << error->message;
  ASSERT_NE(pipeline, nullptr);
  gst_element_set_state(pipeline, GST_STATE_PLAYING);
  GstBus* bus = gst_element_get_bus(pipeline);
  GstMessage* message =
      gst_bus_timed_pop_filtered(bus, GST_CLOCK_TIME_NONE, static_cast<GstMessageType>(GST_MESSAGE_ERROR));
  ASSERT_NE(message, nullptr);
  GError* failure = nullptr;
  gst_message_parse_error(message, &failure, nullptr);
  EXPECT_STREQ(failure->message, "Bits per pixel must be 8, 24 or 32, not 16");
  g_error_free(failure);
  gst_message_unref(message);
  gst_object_unref(bus);
  gst_element_set_state(pipeline, GST_STATE_NULL);
  gst_object_unref(pipeline);
}

// The depth's range is the depths the element takes, 8 to 32; within it a
// depth other than 8, 24 or 32, set after the link, stops the start with an
// error that says which depths there are.
TEST_F(BmpSource, TheDepthRangeAndADepthBetweenThatIsRefused) {
  GstElement* element = gst_element_factory_make("dnrbmpsource", nullptr);
  ASSERT_NE(element, nullptr);
  GParamSpec* spec = g_object_class_find_property(G_OBJECT_GET_CLASS(element), "bits-per-pixel");
  ASSERT_NE(spec, nullptr);
  ASSERT_EQ(G_PARAM_SPEC_VALUE_TYPE(spec), G_TYPE_INT);
  EXPECT_EQ(G_PARAM_SPEC_INT(spec)->minimum, 8);
  EXPECT_EQ(G_PARAM_SPEC_INT(spec)->maximum, 32);
  EXPECT_EQ(G_PARAM_SPEC_INT(spec)->default_value, 8);
  gst_object_unref(element);
  Start("width=4 height=2", "", false);
  g_object_set(m_source, "bits-per-pixel", 16, nullptr);
  gst_element_set_state(m_pipeline, GST_STATE_PLAYING);
  EXPECT_EQ(BusError(), "Bits per pixel must be 8, 24 or 32, not 16");
}

// The formats offered begin with the pipe's own and then the deeper ones;
// a sink that takes any format gets the pipe's own.
TEST_F(BmpSource, ThePipesOwnFormatIsOfferedFirst) {
  struct Case {
    int bits;
    std::vector<std::string> first;  // the leading formats, in order
  } cases[] = {
      {8, {"GRAY8", "BGR", "BGRx"}},
      {24, {"BGR", "BGRx"}},
      {32, {"BGRx"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bits);
    Start("width=4 height=2 bits-per-pixel=" + std::to_string(c.bits), "", false);
    GstPad* pad = gst_element_get_static_pad(m_source, "src");
    ASSERT_NE(pad, nullptr);
    GstCaps* caps = gst_pad_query_caps(pad, nullptr);
    gst_object_unref(pad);
    std::vector<std::string> offered;
    for (guint i = 0; i < gst_caps_get_size(caps); ++i) {
      const gchar* format = gst_structure_get_string(gst_caps_get_structure(caps, i), "format");
      offered.push_back(format != nullptr ? format : "");
    }
    gst_caps_unref(caps);
    ASSERT_GE(offered.size(), c.first.size());
    EXPECT_EQ(std::vector<std::string>(offered.begin(), offered.begin() + c.first.size()), c.first);

    ASSERT_NE(gst_element_set_state(m_pipeline, GST_STATE_PLAYING), GST_STATE_CHANGE_FAILURE);
    Writer writer(Fifo());
    ASSERT_TRUE(writer.Write(std::vector<uint8_t>(static_cast<size_t>(c.bits / 8) * 8, 5)));
    writer.Close();
    const auto buffer = Pull();
    ASSERT_TRUE(buffer.has_value());
    EXPECT_NE(buffer->caps.find("format=(string)" + c.first[0] + ","), std::string::npos) << buffer->caps;
    Stop();
  }
}

TEST_F(BmpSource, AFrameInPiecesIsOneBufferAndAHalfFrameEndsTheStream) {
  Start("width=100 height=10");
  Writer writer(Fifo());
  std::vector<uint8_t> frame(1000);
  for (size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<uint8_t>(i * 7);
  ASSERT_TRUE(writer.Write(frame, 7));
  const auto buffer = Pull();
  ASSERT_TRUE(buffer.has_value());
  EXPECT_EQ(buffer->bytes[0], frame[900]);    // top line: the pipe's last
  EXPECT_EQ(buffer->bytes[999], frame[99]);  // bottom line: the pipe's first
  ASSERT_TRUE(writer.Write(std::vector<uint8_t>(frame.begin(), frame.begin() + 400)));
  writer.Close();
  EXPECT_FALSE(Pull().has_value());
  EXPECT_TRUE(AtEos());
}

TEST_F(BmpSource, WithoutAWriterTheElementStillStops) {
  Start("width=4 height=2");
  std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the streaming thread waits for a writer
  auto stopped = std::async(std::launch::async, [this] {
    return gst_element_set_state(m_pipeline, GST_STATE_NULL) == GST_STATE_CHANGE_SUCCESS;
  });
  ASSERT_EQ(stopped.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  EXPECT_TRUE(stopped.get());
  EXPECT_TRUE(fs::exists(Fifo()));  // the FIFO stays for the next run
  struct stat st {};
  ASSERT_EQ(::lstat(Fifo().c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(BmpSource, SizeAndDepthAreFixedWhilePlaying) {
  Start("width=4 height=2");
  Writer writer(Fifo());
  ASSERT_TRUE(writer.Write(std::vector<uint8_t>(8, 1)));
  ASSERT_TRUE(Pull().has_value());
  g_object_set(m_source, "width", 64, "bits-per-pixel", 24, nullptr);
  int width = 0, bits = 0;
  g_object_get(m_source, "width", &width, "bits-per-pixel", &bits, nullptr);
  EXPECT_EQ(width, 4);
  EXPECT_EQ(bits, 8);
  ASSERT_TRUE(writer.Write(std::vector<uint8_t>(8, 2)));
  const auto buffer = Pull();
  ASSERT_TRUE(buffer.has_value());
  EXPECT_EQ(buffer->bytes, std::vector<uint8_t>(8, 2));
}

TEST_F(BmpSource, OnlyAFifoOfThisUsersOwnIsTaken) {
  { std::ofstream(Fifo()) << "x"; }
  Start("width=4 height=2");
  EXPECT_EQ(BusError(), "Could not create named pipe");
  Stop();
  fs::remove(Fifo());
  ASSERT_EQ(::mkfifo(Fifo().c_str(), 0600), 0);
  ASSERT_EQ(::chmod(Fifo().c_str(), 0666), 0);  // others could write into it
  Start("width=4 height=2");
  EXPECT_EQ(BusError(), "Could not create named pipe");
}

TEST_F(BmpSource, EachRunTakesANewWriter) {
  Start("width=4 height=2", "", false);
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    ASSERT_NE(gst_element_set_state(m_pipeline, GST_STATE_PLAYING), GST_STATE_CHANGE_FAILURE);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the source waits before its writer comes
    Writer writer(Fifo());
    ASSERT_TRUE(writer.Write(std::vector<uint8_t>(8, static_cast<uint8_t>(run + 1))));
    ASSERT_TRUE(writer.Write(std::vector<uint8_t>(8, 9)));
    writer.Close();
    gst_element_get_state(m_pipeline, nullptr, nullptr, 5 * GST_SECOND);  // the sink has prerolled
    auto buffer = Pull();
    ASSERT_TRUE(buffer.has_value());
    EXPECT_EQ(buffer->bytes[0], run + 1);
    EXPECT_EQ(buffer->pts, 0u);
    ASSERT_TRUE(Pull().has_value());
    EXPECT_FALSE(Pull().has_value());
    // The same source again (the sink keeps its end of stream until NULL).
    gst_element_set_state(m_pipeline, GST_STATE_NULL);
  }
}

// A BGRx frame of 40000 x 30000 pixels needs a buffer of 4.8 GB, past the
// base class's block size (guint): refused while negotiating, with an error
// on the bus, and its pipe frame released.
TEST_F(BmpSource, AFrameLargerThanABlockIsRefusedInNegotiation) {
  Start("width=40000 height=30000 bits-per-pixel=32");
  EXPECT_EQ(BusError(), "A frame of 40000 x 30000 pixels at 32 bits does not fit");
  Stop();
  // Grey frames of 1 GiB shown as BGRx: 128 KiB past the largest block.
  Start("width=32768 height=32769 bits-per-pixel=8", "video/x-raw,format=BGRx");
  EXPECT_EQ(BusError(), "A frame of 32768 x 32769 pixels at 8 bits does not fit");
}

// Downstream offers a pool of two 48-byte buffers (10 x 4 grey pixels in
// lines of 12 bytes): the frames are filled into the same memory again (the
// sink may keep the first one as its preroll).
GstPadProbeReturn OfferOneBuffer(GstPad*, GstPadProbeInfo* info, gpointer) {
  GstQuery* query = GST_PAD_PROBE_INFO_QUERY(info);
  if (GST_QUERY_TYPE(query) == GST_QUERY_ALLOCATION) {
    GstBufferPool* pool = gst_buffer_pool_new();
    gst_query_add_allocation_pool(query, pool, 48, 2, 2);
    gst_object_unref(pool);
  }
  return GST_PAD_PROBE_OK;
}

// Each buffer as the element delivers it is kept, then soiled (0xAA) before
// it goes back to the pool for the next frame.
GstPadProbeReturn KeepThenSoil(GstPad*, GstPadProbeInfo* info, gpointer data) {
  auto* kept = static_cast<std::vector<std::vector<uint8_t>>*>(data);
  GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info);
  GstMapInfo map;
  if (gst_buffer_map(buffer, &map, GST_MAP_READWRITE)) {
    kept->emplace_back(map.data, map.data + map.size);
    std::fill(map.data, map.data + map.size, 0xAA);
    gst_buffer_unmap(buffer, &map);
  }
  return GST_PAD_PROBE_OK;
}

// The padding at the end of each line is written as zeros, also into a
// buffer whose memory is not zero already.
TEST_F(BmpSource, TheLinePaddingIsZeroedInABufferThatWasNot) {
  Start("width=10 height=4 bits-per-pixel=8", "video/x-raw,format=GRAY8", false);
  g_object_set(m_sink, "enable-last-sample", FALSE, nullptr);  // a buffer goes back once pulled
  std::vector<std::vector<uint8_t>> kept;
  GstPad* sinkPad = gst_element_get_static_pad(m_sink, "sink");
  gst_pad_add_probe(sinkPad, static_cast<GstPadProbeType>(GST_PAD_PROBE_TYPE_QUERY_DOWNSTREAM | GST_PAD_PROBE_TYPE_PUSH),
                    OfferOneBuffer, nullptr, nullptr);
  gst_object_unref(sinkPad);
  GstPad* srcPad = gst_element_get_static_pad(m_source, "src");
  gst_pad_add_probe(srcPad, GST_PAD_PROBE_TYPE_BUFFER, KeepThenSoil, &kept, nullptr);
  gst_object_unref(srcPad);
  gst_element_set_state(m_pipeline, GST_STATE_PLAYING);
  Writer writer(Fifo());
  ASSERT_TRUE(writer.Open());
  std::vector<uint8_t> frames, expected;
  for (int f = 0; f < 4; ++f) {
    for (int line = 0; line < 4; ++line)
      for (int x = 0; x < 10; ++x) frames.push_back(static_cast<uint8_t>(1 + f * 40 + line * 10 + x));
    for (int line = 3; line >= 0; --line) {
      for (int x = 0; x < 10; ++x) expected.push_back(static_cast<uint8_t>(1 + f * 40 + line * 10 + x));
      expected.insert(expected.end(), 2, 0);
    }
  }
  ASSERT_TRUE(writer.Write(frames));
  writer.Close();
  for (int f = 0; f < 4; ++f) ASSERT_TRUE(Pull().has_value()) << f;
  ASSERT_EQ(kept.size(), 4u);
  for (size_t f = 0; f < 4; ++f)
    EXPECT_EQ(kept[f], std::vector<uint8_t>(expected.begin() + 48 * f, expected.begin() + 48 * (f + 1))) << f;
}

TEST(PipeFrame, LinesAreFlippedIntoThePaddedStride) {
  // 3 x 2 grey pixels, bottom line (1, 2, 3) first; output lines of 4 bytes.
  const uint8_t pipe[] = {1, 2, 3, 4, 5, 6};
  uint8_t out[8] = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
  dnr::ConvertPipeFrame(pipe, 8, out, 8, 3, 2, 4);
  EXPECT_EQ(std::vector<uint8_t>(out, out + 8), std::vector<uint8_t>({4, 5, 6, 0xEE, 1, 2, 3, 0xEE}));
  uint8_t rgb[24] = {};
  dnr::ConvertPipeFrame(pipe, 8, rgb, 32, 3, 2, 12);
  EXPECT_EQ(std::vector<uint8_t>(rgb, rgb + 12), std::vector<uint8_t>({4, 4, 4, 0, 5, 5, 5, 0, 6, 6, 6, 0}));
}

// The outside tools: a plain process with the build's plug-in folder (and
// the sanitizer runtimes the plug-in of a checking build needs). A tool that
// has not ended after a minute is ended, so that a hang fails its test with
// what the tool printed up to then.
class BmpSourceTools : public BmpSource {
 protected:
  std::string Env() const {
    const std::string folder = fs::path(BMPSOURCE_PLUGIN).parent_path().string();
    std::string env = "timeout -k 10 60 env XDG_RUNTIME_DIR='" + m_root.string() + "' GST_PLUGIN_PATH='" + folder +
                      "' GST_REGISTRY_FORK=no GST_REGISTRY='" + (m_root / "registry.bin").string() +
                      "' ASAN_OPTIONS=detect_leaks=0 ";
    if (std::string(BMPSOURCE_PRELOAD) != "") env += "LD_PRELOAD='" BMPSOURCE_PRELOAD "' ";
    return env;
  }
};

TEST_F(BmpSourceTools, InspectDescribesTheElement) {
  const std::string out = Shell(Env() + "gst-inspect-1.0 dnrbmpsource 2>&1");
  for (const char* text : {"Dravenor Bitmap Source", "Source/Video", "DnrBmpSource", "GRAY8", "BGRx"})
    EXPECT_NE(out.find(text), std::string::npos) << text << "\n" << out;
  for (const char* property : {"width", "height", "bits-per-pixel", "frame-rate"}) {
    const size_t at = out.find(std::string("  ") + property + " ");
    ASSERT_NE(at, std::string::npos) << property;
    const std::string block = out.substr(at, 400);
    const char* value = std::string(property) == "width"    ? "Default: 1280"
                        : std::string(property) == "height" ? "Default: 1024"
                        : std::string(property) == "frame-rate" ? "Default: 25"
                                                                : "Range: 8 - 32 Default: 8";
    EXPECT_NE(block.find(value), std::string::npos) << block;
  }
}

// GStreamer's registry reads the plug-in's version (major.minor.micro): the
// element is there for a media application that asks.
TEST_F(BmpSourceTools, TheRegistryFindsTheElementAndItsVersion) {
  EXPECT_EQ(Shell(Env() + "gst-inspect-1.0 --exists dnrbmpsource >/dev/null 2>&1; echo $?"), "0\n");
  const std::string out = Shell(Env() + "gst-inspect-1.0 dnrbmpsource 2>&1");
  const size_t at = out.find("  Version");
  ASSERT_NE(at, std::string::npos) << out;
  const std::string line = out.substr(at, out.find('\n', at) - at);
  unsigned major = 0, minor = 0, micro = 0;
  char end = 0;
  EXPECT_EQ(std::sscanf(line.c_str(), " Version %u.%u.%u%c", &major, &minor, &micro, &end), 3) << line;
}

// A frame whose pipe buffer cannot be allocated (a host with 3 GB of address
// space, a frame of 3.6 GB) is refused with the element's error when the
// pipeline starts: the host process reports it and ends normally instead of
// aborting. Refused there, before any stream, no stream has to end after
// the error (gst-launch-1.0 has been seen waiting for ever for a pipeline
// whose source failed its stream in negotiation while its sink prerolled on
// the stream's end): the tool's code for a pipeline that does not pause.
TEST_F(BmpSourceTools, AFrameWithoutMemoryIsAnErrorOfTheElementNotAnAbort) {
  // A checking build caps one allocation through its allocator; a plain one
  // caps the address space, as "ulimit -v 3000000" does.
  const std::string limit = std::string(BMPSOURCE_PRELOAD) != ""
                                ? "ASAN_OPTIONS=detect_leaks=0:allocator_may_return_null=1:max_allocation_size_mb=3000 "
                                : "";
  const std::string command = "( " + std::string(limit.empty() ? "ulimit -v 3000000; " : "") + Env() + limit +
                              "gst-launch-1.0 dnrbmpsource width=30000 height=30000 bits-per-pixel=32 ! fakesink; "
                              "echo \"exit=$?\" ) 2>&1";
  const std::string out = Shell(command);
  EXPECT_NE(out.find("A frame of 30000 x 30000 pixels at 32 bits does not fit"), std::string::npos) << out;
  EXPECT_NE(out.find("exit=255\n"), std::string::npos) << out;
  EXPECT_EQ(out.find("not-negotiated"), std::string::npos) << out;
  EXPECT_EQ(out.find("ERROR: AddressSanitizer"), std::string::npos) << out;
}

TEST_F(BmpSourceTools, LaunchWritesTheFramesFlippedAndPadded) {
  const fs::path frames = m_root / "frames.raw", out = m_root / "out.raw", expected = m_root / "expected.raw";
  // Three frames of 10 x 4 grey bytes, and what a top-down GRAY8 stream of
  // 12-byte lines holds, both from Python.
  const std::string script =
      "import sys\n"
      "frames=[bytes((f*40+l*10+x)%256 for l in range(4) for x in range(10)) for f in range(3)]\n"
      "open(sys.argv[1],'wb').write(b''.join(frames))\n"
      "out=b''.join(b''.join(fr[l*10:l*10+10]+b'\\0\\0' for l in reversed(range(4))) for fr in frames)\n"
      "open(sys.argv[2],'wb').write(out)\n";
  Shell("python3 -c \"" + script + "\" '" + frames.string() + "' '" + expected.string() + "'");
  const std::string command = "( " + Env() +
                              "gst-launch-1.0 -q dnrbmpsource width=10 height=4 ! video/x-raw,format=GRAY8 ! "
                              "filesink location='" + out.string() + "' & "
                              "for i in $(seq 500); do [ -p '" + Fifo().string() + "' ] && break; sleep 0.01; done; "
                              "cat '" + frames.string() + "' > '" + Fifo().string() + "'; wait ) 2>&1";
  const std::string log = Shell(command);
  std::ifstream a(out, std::ios::binary), b(expected, std::ios::binary);
  const std::string got((std::istreambuf_iterator<char>(a)), {}), want((std::istreambuf_iterator<char>(b)), {});
  EXPECT_EQ(want.size(), 144u);
  EXPECT_EQ(got, want) << log;
}

}  // namespace
