#include "AravisComparator.h"

#include <dirent.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

// Lines of 1024 pixels; as many as the image's bytes make.
constexpr uint32_t kWidth = 1024;
// Stream packet size given to the camera: IP, UDP and the stream header around
// the payload.
constexpr uint32_t kPacketOverhead = 20 + 8 + 8;
// The camera waits for the next frame time when a frame took longer than
// its period to send: its stream is paced a little above the line rate, so
// that its frames come at the rate asked for.
constexpr double kPaceMargin = 1.08;

// This program started again with `args`; its standard output in `out`
// when asked for (read to the end), else left alone. Returns the child.
pid_t Spawn(const std::vector<std::string>& args, int* out) {
  std::vector<char*> argv;
  static char self[] = "/proc/self/exe";
  argv.push_back(self);
  std::vector<std::string> copy = args;
  for (auto& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  int pipeFds[2] = {-1, -1};
  if (out != nullptr) {
    if (::pipe(pipeFds) != 0) return -1;
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
  }
  pid_t pid = -1;
  char exe[4096] = {};
  const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0 || posix_spawn(&pid, exe, &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  if (out != nullptr) {
    ::close(pipeFds[1]);
    *out = pipeFds[0];
  }
  return pid;
}

bool Run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

}  // namespace

#ifdef QV_HAVE_ARAVIS

#include <arv.h>

namespace {

// The camera's frame fill: its frame counter in the first bytes only, so
// that the camera's process spends next to nothing on the image content.
void CheapFill(ArvBuffer* buffer, void*, guint32, guint32, ArvPixelFormat) {
  size_t size = 0;
  auto* data = static_cast<uint8_t*>(const_cast<void*>(arv_buffer_get_data(buffer, &size)));
  static uint64_t frame = 0;
  ++frame;
  if (data != nullptr && size >= sizeof frame) std::memcpy(data, &frame, sizeof frame);
}

int CameraMain(const char* address) {
  ArvGvFakeCamera* camera = arv_gv_fake_camera_new_full(address, "QVBENCH", nullptr);
  if (camera == nullptr || !arv_gv_fake_camera_is_running(camera)) {
    std::fprintf(stderr, "fake camera did not start on %s\n", address);
    return 3;
  }
  arv_fake_camera_set_fill_pattern(arv_gv_fake_camera_get_fake_camera(camera), CheapFill, nullptr);
  // Until the benchmark ends it.
  for (;;) ::pause();
}

// Whether this process holds a packet socket (its inode listed among the
// namespace's packet sockets).
bool HoldsPacketSocket() {
  std::set<std::string> packets;
  std::ifstream list("/proc/net/packet");
  std::string line;
  std::getline(list, line);
  while (std::getline(list, line)) {
    std::istringstream fields(line);
    std::string field, last;
    while (fields >> field) last = field;
    packets.insert(last);
  }
  DIR* dir = ::opendir("/proc/self/fd");
  if (dir == nullptr) return false;
  bool found = false;
  while (dirent* e = ::readdir(dir)) {
    char target[256] = {};
    const std::string path = std::string("/proc/self/fd/") + e->d_name;
    if (::readlink(path.c_str(), target, sizeof target - 1) <= 0) continue;
    const std::string t = target;
    if (t.rfind("socket:[", 0) == 0 && packets.count(t.substr(8, t.size() - 9))) found = true;
  }
  ::closedir(dir);
  return found;
}

double ProcessCpu() {
  rusage u{};
  ::getrusage(RUSAGE_SELF, &u);
  return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

// Context switches of all the process's threads, either kind.
uint64_t ProcessSwitches() {
  rusage u{};
  ::getrusage(RUSAGE_SELF, &u);
  return static_cast<uint64_t>(u.ru_nvcsw + u.ru_nivcsw);
}

int ReceiverMain(const char* address, bool packetSocket, uint32_t payload, uint32_t imageSize, double frameRate,
                 double seconds) {
  GError* error = nullptr;
  auto failed = [&](const char* what) {
    std::printf("error %s: %s\n", what, error ? error->message : "?");
    return 4;
  };
  GInetAddress* local = g_inet_address_new_from_string("127.0.0.1");
  GInetAddress* remote = g_inet_address_new_from_string(address);
  // Straight to the camera's address: no discovery broadcast.
  ArvDevice* device = arv_gv_device_new(local, remote, &error);
  if (device == nullptr) return failed("device");
  arv_gv_device_set_stream_options(ARV_GV_DEVICE(device), packetSocket ? ARV_GV_STREAM_OPTION_NONE
                                                                       : ARV_GV_STREAM_OPTION_PACKET_SOCKET_DISABLED);
  ArvCamera* camera = arv_camera_new_with_device(device, &error);
  if (camera == nullptr) return failed("camera");
  arv_camera_set_region(camera, 0, 0, kWidth, static_cast<gint>(imageSize / kWidth), &error);
  if (error == nullptr) arv_camera_set_pixel_format(camera, ARV_PIXEL_FORMAT_MONO_8, &error);
  if (error == nullptr) arv_camera_set_acquisition_mode(camera, ARV_ACQUISITION_MODE_CONTINUOUS, &error);
  if (error == nullptr) arv_camera_set_frame_rate(camera, frameRate, &error);
  if (error == nullptr) arv_camera_gv_set_packet_size(camera, static_cast<gint>(payload + kPacketOverhead), &error);
  if (error != nullptr) return failed("settings");
  const guint size = arv_camera_get_payload(camera, &error);
  ArvStream* stream = arv_camera_create_stream(camera, nullptr, nullptr, &error);
  if (stream == nullptr) return failed("stream");
  // 16 buffers, fewer where they would take more than 256 MiB (at least 4).
  const guint buffers = std::clamp<guint>(size != 0 ? (256u << 20) / size : 16, 4, 16);
  for (guint i = 0; i < buffers; ++i) arv_stream_push_buffer(stream, arv_buffer_new_allocate(size));
  arv_camera_start_acquisition(camera, &error);
  if (error != nullptr) return failed("start");
  uint64_t completed = 0, bad = 0;
  auto take = [&](uint64_t* good, uint64_t* notGood) {
    ArvBuffer* buffer = arv_stream_timeout_pop_buffer(stream, 200000);
    if (buffer == nullptr) return;
    if (arv_buffer_get_status(buffer) == ARV_BUFFER_STATUS_SUCCESS)
      ++*good;
    else
      ++*notGood;
    arv_stream_push_buffer(stream, buffer);
  };
  uint64_t warmGood = 0, warmBad = 0;
  const auto warm = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
  while (std::chrono::steady_clock::now() < warm || warmGood < 10) {
    take(&warmGood, &warmBad);
    if (std::chrono::steady_clock::now() > warm + std::chrono::seconds(5)) break;
  }
  const bool holds = HoldsPacketSocket();
  const uint64_t s0 = ProcessSwitches();
  const double c0 = ProcessCpu();
  const auto t0 = std::chrono::steady_clock::now();
  const auto end = t0 + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < end) take(&completed, &bad);
  const double c1 = ProcessCpu();
  const uint64_t s1 = ProcessSwitches();
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  arv_camera_stop_acquisition(camera, nullptr);
  std::printf("ok %d %llu %llu %.6f %.6f %llu\n", holds ? 1 : 0, static_cast<unsigned long long>(completed),
              static_cast<unsigned long long>(bad), wall, c1 - c0, static_cast<unsigned long long>(s1 - s0));
  std::fflush(stdout);
  g_object_unref(stream);
  // Control handed back at once, for the next receiver.
  arv_gv_device_leave_control(ARV_GV_DEVICE(device), nullptr);
  g_object_unref(camera);
  g_object_unref(device);
  g_object_unref(remote);
  g_object_unref(local);
  return 0;
}

}  // namespace

bool AravisAvailable() { return true; }

bool AravisChildMode(int argc, char** argv, int& code) {
  if (argc == 3 && std::strcmp(argv[1], "--aravis-camera") == 0) {
    code = CameraMain(argv[2]);
    return true;
  }
  if (argc == 8 && std::strcmp(argv[1], "--aravis-receive") == 0) {
    code = ReceiverMain(argv[2], std::strcmp(argv[3], "packet") == 0, static_cast<uint32_t>(std::atoi(argv[4])),
                        static_cast<uint32_t>(std::strtoul(argv[5], nullptr, 10)), std::atof(argv[6]),
                        std::atof(argv[7]));
    return true;
  }
  return false;
}

#else

bool AravisAvailable() { return false; }
bool AravisChildMode(int, char**, int&) { return false; }

#endif

AravisCamera::AravisCamera(const char* address) {
  if (!AravisAvailable()) return;
  pid_ = Spawn({"--aravis-camera", address}, nullptr);
  // Its control port opens in a moment; the receiver's connect retries.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
}

AravisCamera::~AravisCamera() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGTERM);
  int status = 0;
  ::waitpid(pid_, &status, 0);
}

AravisRun RunAravis(const char* address, bool packetSocket, uint32_t payload, uint32_t imageSize, double frameRate,
                    double lineRate, double seconds) {
  AravisRun result;
  if (!AravisAvailable()) {
    result.why = "not built with the comparator library";
    return result;
  }
  // The camera sends each frame as fast as it can: a token bucket on the
  // loopback interface (of this process's own namespace) holds its stream
  // to the line rate (and the margin), counted with the headers around each
  // payload.
  const double wire = lineRate * (payload + kPacketOverhead + 14.0) / payload * 8 * kPaceMargin;
  const bool paced = Run("tc qdisc replace dev lo root tbf rate " + std::to_string(static_cast<uint64_t>(wire)) +
                         "bit burst 65536 limit 8388608");
  int out = -1;
  const pid_t pid = Spawn({"--aravis-receive", address, packetSocket ? "packet" : "socket", std::to_string(payload),
                           std::to_string(imageSize), std::to_string(frameRate), std::to_string(seconds)},
                          &out);
  std::string text;
  if (pid > 0) {
    char chunk[512];
    ssize_t n;
    while ((n = ::read(out, chunk, sizeof chunk)) > 0) text.append(chunk, static_cast<size_t>(n));
    int status = 0;
    ::waitpid(pid, &status, 0);
  }
  if (out >= 0) ::close(out);
  if (paced) Run("tc qdisc del dev lo root");
  int holds = 0;
  unsigned long long completed = 0, failed = 0, switches = 0;
  if (std::sscanf(text.c_str(), "ok %d %llu %llu %lf %lf %llu", &holds, &completed, &failed, &result.seconds,
                  &result.cpu, &switches) != 6) {
    result.why = text.empty() ? "the receiver ended without a result" : text;
    while (!result.why.empty() && result.why.back() == '\n') result.why.pop_back();
    return result;
  }
  if (!paced) result.why = "unpaced (no token bucket on the loopback interface)";
  result.ran = true;
  result.packetSocket = holds != 0;
  result.completed = completed;
  result.failed = failed;
  result.switches = switches;
  return result;
}
