// Receive benchmark of the image data path, against bare receive loops and
// the open receiver library.
//
// The emulated interface (in this process, on 127.0.29.1) streams images of
// 1 MiB (or --image-size bytes) at 118 MiB/s (gigabit line rate) in a continuous run. Each packet
// it sends, resent ones included, is dropped with the given probability:
// by the emulator's seeded generator, or (--real-loss, when the benchmark
// can make a network namespace of its own and nft is installed) by an
// nftables "numgen random" rule on every datagram leaving the data port.
//
// Ours, twice: a UDP data link on its packet ring (where the process may
// open one) and on its socket, each with the receiver's default setting and
// the device's default time-outs, receiving into a QvBuffer; a writer thread keeps
// receptions armed, a consumer takes every image and checks every byte of it
// against the pattern of its id. Comparators, in the same run and
// interleaved with ours: a bare loop that receives the same stream with
// recvmmsg into one buffer and does nothing else, once into 16 KiB that
// every datagram overwrites and once into an image's size filled datagram
// after datagram; and, where it is installed and the benchmark has a network
// namespace of its own, the open receiver library receiving images of the
// same size (1024 pixels a line) and payload size at the same rate from a fake camera of its own
// device API, on its packet-socket path and on its standard socket path
// (AravisComparator.h; its whole receiving process measured). Each run
// runs every path once, the order rotating by one from run to run. For each run:
// images lost (failed or never seen), the CPU per second of streaming of the
// reception thread, the arming thread and the consumer (apart), of the bare
// loops and of the library's receiving process; the ratios are our
// receiving side (reception and arming) over each comparator. Also, per
// image, the context switches of our reception, arming and consumer
// threads and of the library's whole receiving process: a figure that the
// machine's load moves far less than CPU time.
//
// Usage: bench_comdata_receive [--seconds S] [--runs N] [--loss P] [--real-loss] [--payload B]
//                              [--image-size BYTES]

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pthread.h>
#include <sched.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "AravisComparator.h"
#include "BareDataLinks.h"
#include "BenchHarness.h"
#include "EmuData.h"
#include "EmuDevice.h"
#include "QvBuffer.h"
#include "QvPerfMonitor.h"
#include "QvResultCode.h"
#include "QvResultEvent.h"
#include "UdpSocketDrops.h"

namespace {

// Bytes of an image: 1 MiB unless --image-size says otherwise (the image
// size register takes any 32-bit value; the receiver's packet numbers are
// 16 bits wide, which bounds an image to 65536 packets).
uint32_t kImageSize = 1024 * 1024;
constexpr double kLineRate = 118.0 * 1024 * 1024;
const char* kAddress = "127.0.29.1";

struct Options {
  double seconds = 10;
  int runs = 5;
  double loss = 0.01;
  bool realLoss = false;
  std::vector<uint32_t> payloads = {1440, 8128};
};

struct Ours {
  uint64_t received = 0, lost = 0, corrupt = 0, resendRequests = 0, sent = 0;
  uint64_t failed = 0, unseen = 0, drops = 0;                   // the parts of `lost`; datagrams the host dropped
  uint64_t linkDrops = 0;                                       // the same as the data link counts them
  double seconds = 0, reception = 0, arming = 0, consumer = 0;  // CPU seconds
  uint64_t receptionSwitches = 0, armingSwitches = 0, consumerSwitches = 0;  // context switches
  DataLinkUDP::ReceptionPath path = DataLinkUDP::ReceptionPath::SOCKET;
};

struct Bare {
  uint64_t datagrams = 0, bytes = 0;
  double seconds = 0, cpu = 0;
};

double CpuOf(clockid_t clock) {
  timespec t{};
  if (clock_gettime(clock, &t) != 0) return 0;
  return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9;
}

// The CPU clock of a thread of this process by its kernel id.
clockid_t ClockOfTid(uint32_t tid) { return static_cast<clockid_t>((~static_cast<clockid_t>(tid)) << 3) | 6; }

clockid_t ClockOf(std::thread& t) {
  clockid_t c{};
  pthread_getcpuclockid(t.native_handle(), &c);
  return c;
}

// Context switches of a thread of this process by its kernel id, either kind.
uint64_t SwitchesOfTid(uint32_t tid) {
  std::FILE* f = std::fopen(("/proc/self/task/" + std::to_string(tid) + "/status").c_str(), "r");
  if (f == nullptr) return 0;
  uint64_t sum = 0;
  char line[256];
  unsigned long long n = 0;
  while (std::fgets(line, sizeof line, f) != nullptr) {
    if (std::sscanf(line, "voluntary_ctxt_switches: %llu", &n) == 1 ||
        std::sscanf(line, "nonvoluntary_ctxt_switches: %llu", &n) == 1)
      sum += n;
  }
  std::fclose(f);
  return sum;
}

// Datagrams dropped by the UDP socket bound to the local port.
uint64_t SocketDrops(uint16_t localPort) {
  return UdpSocketDrops([&](uint32_t, uint16_t port, uint32_t, uint16_t) { return port == localPort; });
}

// The emulator's image content: byte i of image `id` is base[i] + 29 id.
const std::vector<uint8_t>& Base() {
  static const std::vector<uint8_t> base = [] {
    std::vector<uint8_t> b(kImageSize);
    nvi::EmuDataChannel::FillPattern(0, b.data(), kImageSize);
    return b;
  }();
  return base;
}

bool WholeImageMatches(const uint8_t* data, uint32_t id) {
  const uint8_t add = static_cast<uint8_t>(id * 29);
  const uint8_t* base = Base().data();
  uint8_t bad = 0;
  for (uint32_t i = 0; i < kImageSize; ++i) bad |= static_cast<uint8_t>(data[i] ^ static_cast<uint8_t>(base[i] + add));
  return bad == 0;
}

// The start-up before a path is measured: 10 images, or where they are
// large 2 (time for them at the line rate and for the first one's build).
uint64_t StartUpImages() { return kImageSize >= (32u << 20) ? 2 : 10; }
uint32_t StartUpMs() {
  return 5000 + static_cast<uint32_t>(StartUpImages() * 2 * (kImageSize / kLineRate) * 1000);
}

std::vector<uint8_t> ControlWord(uint16_t id, uint32_t word) {
  std::vector<uint8_t> p = {0x09, 0x01, static_cast<uint8_t>(id), static_cast<uint8_t>(id >> 8), 0x04, 0x00, 0x1C, 0,
                            0,    0};
  for (int i = 0; i < 4; ++i) p.push_back(static_cast<uint8_t>(word >> (8 * i)));
  return p;
}

// One emulated interface streaming at line rate with the chosen loss.
struct Stream {
  Stream(uint32_t payload, double seededLoss) : device(EmulatorOptions()) {
    std::string error;
    if (!device.Start(&error)) Die("emulator: " + error);
    device.SetResetFlag(false);
    device.PokeRegister(nvi::kRegPacketSize, payload);
    device.PokeRegister(nvi::kRegImageSize, kImageSize);
    channel = std::make_unique<nvi::EmuDataChannel>(device);
    // Images kept for resends: 32, fewer where they would take more than
    // 512 MiB (at least the three a resend may still reach back to).
    channel->SetKeptImages(std::clamp<uint32_t>((512u << 20) / kImageSize, 3, 32));
    channel->SetRate(kLineRate);
    nvi::EmuStreamFaults faults;
    faults.seed = 12345;
    faults.dropRate = seededLoss;
    faults.resendDropRate = seededLoss;  // a resent packet is lost as often
    channel->SetFaults(faults);
    if (!channel->Start(&error)) Die("emulator data port: " + error);
  }
  ~Stream() {
    channel->Stop();
    device.Stop();
  }
  static nvi::EmuOptions EmulatorOptions() {
    nvi::EmuOptions o;
    o.address = kAddress;
    o.interruptPort = false;
    return o;
  }
  static void Die(const std::string& what) {
    std::fprintf(stderr, "%s\n", what.c_str());
    std::exit(1);
  }
  nvi::EmuDevice device;
  std::unique_ptr<nvi::EmuDataChannel> channel;
};

Ours RunOurs(Stream& stream, double seconds, DataLinkUDP::ReceptionPath path) {
  DataLinkUDP::AllowRing(path == DataLinkUDP::ReceptionPath::RING);
  Ours result;
  QvBuffer buffer(kImageSize);
  buffer.SetQueueSize(16);
  {
    // The time-outs a device starts with.
    BareDataLinks links(kAddress, 500, 200, 10000);
    DataLinkUDP& link = links.Link();
    result.path = link.GetReceptionPath();
    if (result.path != path) std::fprintf(stderr, "no packet ring: %s\n", link.GetRingRefusal().c_str());

    QvPerfMonitor monitor;
    monitor.StartContinuous();
    std::atomic<bool> stop{false};
    std::atomic<uint64_t> received{0}, corrupt{0}, skipped{0};

    std::atomic<uint32_t> writerTid{0};
    std::thread writer([&] {
      writerTid = static_cast<uint32_t>(::gettid());
      ArmReceptions(buffer, link, kImageSize, monitor, stop);
    });
    std::atomic<uint32_t> consumerTid{0};
    std::thread consumer([&] {
      consumerTid = static_cast<uint32_t>(::gettid());
      uint32_t lastId = 0;
      while (!stop) {
        void* data = nullptr;
        uint32_t size = 0, handle = 0;
        // Queued images first, in order, then the next one to complete.
        if (buffer.LockForRead(&data, &size, &handle, QvBuffer::FLAG_NO_WAIT) != QV_RESULT_OK) continue;
        const uint32_t id = buffer.GetReadImageID(handle);
        if (size != kImageSize || !WholeImageMatches(static_cast<uint8_t*>(data), id)) ++corrupt;
        // Images come in order, one id after the other: a jump is an image
        // that never arrived whole.
        if (lastId != 0 && id != static_cast<uint16_t>(lastId + 1)) {
          skipped += static_cast<uint16_t>(id - lastId - 1);
          if (std::getenv("BENCH_VERBOSE")) std::fprintf(stderr, "image %u after %u\n", id, lastId);
        }
        lastId = id;
        ++received;
        buffer.SignalReadEnd(handle);
      }
    });
    const clockid_t receptionClock = ClockOfTid(link.GetThreadID());
    const clockid_t writerClock = ClockOf(writer), consumerClock = ClockOf(consumer);

    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // receptions armed
    const auto start = ControlWord(1, nvi::kControlContinuous);
    link.SendData(start.data(), static_cast<uint32_t>(start.size()));
    const uint64_t before = stream.channel->Stats().imagesSent;
    stream.channel->WaitForImages(before + StartUpImages(), StartUpMs());  // start-up
    const uint64_t received0 = received, bad0 = monitor.GetBadImageCount() + skipped, corrupt0 = corrupt;
    const uint64_t failed0 = monitor.GetBadImageCount(), skipped0 = skipped, drops0 = SocketDrops(link.GetLocalPort());
    const uint64_t linkDrops0 = link.GetDroppedPackets();
    const auto stats0 = stream.channel->Stats();
    const uint64_t rs0 = SwitchesOfTid(link.GetThreadID()), ws0 = SwitchesOfTid(writerTid);
    const uint64_t cs0 = SwitchesOfTid(consumerTid);
    const double r0 = CpuOf(receptionClock), w0 = CpuOf(writerClock), c0 = CpuOf(consumerClock);
    const auto t0 = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    const double r1 = CpuOf(receptionClock), w1 = CpuOf(writerClock), c1 = CpuOf(consumerClock);
    const uint64_t rs1 = SwitchesOfTid(link.GetThreadID()), ws1 = SwitchesOfTid(writerTid);
    const uint64_t cs1 = SwitchesOfTid(consumerTid);
    const auto t1 = std::chrono::steady_clock::now();
    const uint64_t received1 = received, bad1 = monitor.GetBadImageCount() + skipped, corrupt1 = corrupt;
    const uint64_t failed1 = monitor.GetBadImageCount(), skipped1 = skipped, drops1 = SocketDrops(link.GetLocalPort());
    const uint64_t linkDrops1 = link.GetDroppedPackets();
    const auto stats1 = stream.channel->Stats();

    const auto halt = ControlWord(2, 0);
    link.SendData(halt.data(), static_cast<uint32_t>(halt.size()));
    stream.channel->WaitIdle(2000);
    stop = true;
    while (writer.joinable() || consumer.joinable()) {
      link.AbortReceive();
      buffer.AbortRead();
      buffer.AbortWrite();
      if (writer.joinable()) writer.join();
      if (consumer.joinable()) consumer.join();
    }
    result.received = received1 - received0;
    result.lost = bad1 - bad0;
    result.corrupt = corrupt1 - corrupt0;
    result.failed = failed1 - failed0;
    result.unseen = skipped1 - skipped0;
    // The kernel's own table for the socket; the ring's count from the link
    // (its socket's filter drops every datagram there by design).
    result.drops = path == DataLinkUDP::ReceptionPath::RING ? linkDrops1 - linkDrops0 : drops1 - drops0;
    result.linkDrops = linkDrops1 - linkDrops0;
    result.resendRequests = stats1.resendRequests - stats0.resendRequests;
    result.sent = stats1.imagesSent - stats0.imagesSent;
    result.seconds = std::chrono::duration<double>(t1 - t0).count();
    result.reception = r1 - r0;
    result.arming = w1 - w0;
    result.consumer = c1 - c0;
    result.receptionSwitches = rs1 - rs0;
    result.armingSwitches = ws1 - ws0;
    result.consumerSwitches = cs1 - cs0;
  }
  return result;
}

// The comparator: the same stream received with recvmmsg into one buffer,
// of 16 KiB (every datagram lands on the one before) or of an image's size
// (datagram after datagram, as an image fills, from the start again when
// full).
Bare RunBare(Stream& stream, double seconds, size_t bufferSize, uint32_t payload) {
  const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  int size = 0x200000;  // the data link's socket buffer
  ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
  sockaddr_in device{};
  device.sin_family = AF_INET;
  device.sin_port = htons(nvi::kDataPortBase);
  device.sin_addr.s_addr = inet_addr(kAddress);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&device), sizeof device) != 0) Stream::Die("bare loop: connect");
  std::atomic<bool> stop{false};
  std::atomic<uint64_t> datagrams{0}, bytes{0};
  std::vector<uint8_t> buffer(bufferSize);
  std::thread loop([&] {
    constexpr int kBatch = 64;
    constexpr size_t kDatagram = 16384;
    mmsghdr messages[kBatch];
    iovec vectors[kBatch];
    size_t at = 0;
    for (int i = 0; i < kBatch; ++i) {
      messages[i] = {};
      messages[i].msg_hdr.msg_iov = &vectors[i];
      messages[i].msg_hdr.msg_iovlen = 1;
    }
    const size_t stride = bufferSize > kDatagram ? payload + 10 : 0;
    const size_t span = bufferSize - kDatagram;
    while (!stop) {
      for (int i = 0; i < kBatch; ++i) vectors[i] = {buffer.data() + (span ? (at + i * stride) % span : 0), kDatagram};
      const int n = ::recvmmsg(fd, messages, kBatch, MSG_WAITFORONE, nullptr);
      if (n <= 0) continue;
      uint64_t b = 0;
      for (int i = 0; i < n; ++i) b += messages[i].msg_len;
      datagrams += static_cast<uint64_t>(n);
      bytes += b;
      at += static_cast<size_t>(n) * stride;
    }
  });
  const clockid_t clock = ClockOf(loop);
  const auto start = ControlWord(3, nvi::kControlContinuous);
  ::send(fd, start.data(), start.size(), 0);
  const uint64_t before = stream.channel->Stats().imagesSent;
  stream.channel->WaitForImages(before + StartUpImages(), StartUpMs());
  const uint64_t d0 = datagrams, b0 = bytes;
  const double c0 = CpuOf(clock);
  const auto t0 = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  const double c1 = CpuOf(clock);
  const auto t1 = std::chrono::steady_clock::now();
  const uint64_t d1 = datagrams, b1 = bytes;
  const auto halt = ControlWord(4, 0);
  ::send(fd, halt.data(), halt.size(), 0);
  stream.channel->WaitIdle(2000);
  stop = true;
  ::shutdown(fd, SHUT_RDWR);
  loop.join();
  ::close(fd);
  Bare result;
  result.datagrams = d1 - d0;
  result.bytes = b1 - b0;
  result.seconds = std::chrono::duration<double>(t1 - t0).count();
  result.cpu = c1 - c0;
  return result;
}

// A network namespace of the process's own with loopback up.
bool MakeNamespace(std::string& why) {
  if (::unshare(CLONE_NEWNET) != 0) {
    why = std::string("no network namespace of its own: ") + std::strerror(errno);
    return false;
  }
  if (std::system("ip link set lo up") != 0) {
    why = "the loopback interface could not be brought up";
    return false;
  }
  return true;
}

// An nftables rule that drops the given share of the datagrams leaving the
// data port (in the namespace of the process's own).
bool MakeRealLoss(double loss, std::string& why) {
  const int perMille = static_cast<int>(loss * 1000 + 0.5);
  const std::string rules =
      "nft add table inet qvbench && "
      "nft add chain inet qvbench out '{ type filter hook output priority 0; }' && "
      "nft add rule inet qvbench out udp sport " +
      std::to_string(nvi::kDataPortBase) + " numgen random mod 1000 '<' " + std::to_string(perMille) + " drop";
  if (std::system(rules.c_str()) != 0) {
    why = "the nftables rule could not be made (nft missing?)";
    return false;
  }
  return true;
}

// One figure of a path over the runs, in the harness's line.
void PrintSpread(uint32_t payload, const char* path, const char* what, const bench::Series& series, double scale,
                 const char* unit) {
  std::string name = std::to_string(payload) + " " + path + " " + what;
  if (!name.empty() && name.back() == ':') name.pop_back();
  bench::Series s{name, unit[0] == ' ' ? unit + 1 : unit, {}};
  for (double value : series.values) s.Add(value * scale);
  bench::Print(s);
}

}  // namespace

int main(int argc, char** argv) {
  int code = 0;
  if (AravisChildMode(argc, argv, code)) return code;
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto next = [&] { return i + 1 < argc ? argv[++i] : "0"; };
    if (a == "--seconds")
      o.seconds = std::atof(next());
    else if (a == "--runs")
      o.runs = std::atoi(next());
    else if (a == "--loss")
      o.loss = std::atof(next());
    else if (a == "--real-loss")
      o.realLoss = true;
    else if (a == "--payload")
      o.payloads = {static_cast<uint32_t>(std::atoi(next()))};
    else if (a == "--image-size")
      kImageSize = static_cast<uint32_t>(std::strtoul(next(), nullptr, 0));
    else {
      std::fprintf(stderr,
                   "usage: %s [--seconds S] [--runs N] [--loss P] [--real-loss] [--payload B] [--image-size BYTES]\n",
                   argv[0]);
      return 2;
    }
  }
  std::string why;
  const bool ownNamespace = MakeNamespace(why);
  if (!ownNamespace) std::printf("network: %s; the host's loopback interface instead\n", why.c_str());
  double seeded = o.loss;
  if (o.realLoss) {
    if (ownNamespace && MakeRealLoss(o.loss, why)) {
      seeded = 0;
      std::printf("loss: nftables numgen random, %.2f %% of every datagram of the data port\n", o.loss * 100);
    } else {
      std::printf("loss: %s; the emulator's seeded loss instead\n", why.c_str());
    }
  }
  const bool lossless = o.loss <= 0;
  if (seeded > 0) std::printf("loss: seeded, %.2f %% of every packet sent, resends included\n", seeded * 100);
  const bool aravis = AravisAvailable() && ownNamespace;
  if (!aravis)
    std::printf("Comparator library: not run (%s)\n",
                AravisAvailable() ? "it needs a network namespace of the benchmark's own" : "not built with it");
  if (kImageSize < 1024 || kImageSize % 1024 != 0) {
    std::fprintf(stderr, "the image size is a multiple of 1024 bytes (the library's lines), from 1024 on\n");
    return 2;
  }
  std::printf("%.2f MiB images at %.0f MiB/s, %d runs of %.0f s per packet size; CPU in ms per second of streaming\n",
              kImageSize / 1048576.0, kLineRate / 1048576, o.runs, o.seconds);
  std::printf("%-4s %-13s %3s %6s %5s %7s %6s %6s %5s %7s %8s | %9s %7s %8s | %8s %6s | %8s %6s\n", "size", "path",
              "run", "images", "lost", "corrupt", "failed", "unseen", "drops", "resends", "MiB/s", "reception", "arming",
              "consumer", "bare16K", "ratio", "bareImg", "ratio");
  std::printf("%-4s %-13s %3s %6s %5s %36s | %9s\n", "size", "library path", "run", "images", "bad", "", "process");
  std::fflush(stdout);
  bool targetsMet = true;
  for (uint32_t payload : o.payloads) {
    Stream stream(payload, seeded);
    std::unique_ptr<AravisCamera> camera;
    if (aravis) camera = std::make_unique<AravisCamera>("127.0.0.1");
    // The library's camera sends the images our emulator sends in a second.
    const double frameRate = kLineRate / kImageSize * payload / (payload + 10.0);
    // Ours on the packet ring (where it can be had) and on the socket, the
    // bare loops and the library's two paths: the sides of the harness's
    // rounds (one a run), their order rotating run by run. A side yields
    // its CPU per second of streaming ("CPU s/s") and, where it has images,
    // per image ("CPU s/image"); the ratios are taken run by run.
    Ours ours[2];
    Bare bare[2];
    AravisRun lib[2];
    uint64_t lost[2] = {0, 0}, libraryBad[2] = {0, 0};
    bench::Rounds rounds(o.runs);
    size_t oursSide[2] = {0, 0}, bareSide[2] = {0, 0}, librarySide[2] = {0, 0};
    for (int p = 0; p < 2; ++p) {
      oursSide[p] = rounds.Side(p == 0 ? "ours-ring" : "ours-socket", [&, p](bench::Sample& sample) {
        ours[p] = RunOurs(stream, o.seconds, p == 0 ? DataLinkUDP::ReceptionPath::RING : DataLinkUDP::ReceptionPath::SOCKET);
        if (p == 0 && ours[p].path != DataLinkUDP::ReceptionPath::RING) return true;
        sample.Set("CPU s/s", (ours[p].reception + ours[p].arming) / ours[p].seconds);
        // Per image received: the library's camera may not keep the rate
        // asked for on a loaded machine.
        if (ours[p].received > 0) {
          sample.Set("CPU s/image", (ours[p].reception + ours[p].arming) / ours[p].received);
          sample.Set("reception switches/image", static_cast<double>(ours[p].receptionSwitches) / ours[p].received);
          sample.Set("arming switches/image", static_cast<double>(ours[p].armingSwitches) / ours[p].received);
          sample.Set("consumer switches/image", static_cast<double>(ours[p].consumerSwitches) / ours[p].received);
        }
        lost[p] += ours[p].lost + ours[p].corrupt;
        return true;
      });
    }
    for (int b = 0; b < 2; ++b) {
      bareSide[b] = rounds.Side(b == 0 ? "bare16K" : "bareImg", [&, b](bench::Sample& sample) {
        bare[b] = RunBare(stream, o.seconds, b == 0 ? 16384 : kImageSize, payload);
        sample.Set("CPU s/s", bare[b].cpu / bare[b].seconds);
        return true;
      });
    }
    for (int q = 0; aravis && q < 2; ++q) {
      librarySide[q] = rounds.Side(q == 0 ? "lib-packet" : "lib-socket", [&, q](bench::Sample& sample) {
        lib[q] = RunAravis("127.0.0.1", q == 0, payload, kImageSize, frameRate, kLineRate, o.seconds);
        if (!lib[q].ran) return true;
        sample.Set("CPU s/s", lib[q].cpu / lib[q].seconds);
        if (lib[q].completed > 0) {
          sample.Set("CPU s/image", lib[q].cpu / lib[q].completed);
          sample.Set("switches/image", static_cast<double>(lib[q].switches) / lib[q].completed);
        }
        libraryBad[q] += lib[q].failed;
        return true;
      });
    }
    // After each run its rows: the library's paths, then ours with the bare
    // loops of the same run.
    rounds.Check([&](int round) {
      const int run = round + 1;
      for (int q = 0; aravis && q < 2; ++q) {
        const char* name = q == 0 ? "lib-packet" : "lib-socket";
        if (!lib[q].ran) {
          std::printf("%-4u %-13s %3d did not run: %s\n", payload, name, run, lib[q].why.c_str());
          continue;
        }
        if (lib[q].packetSocket != (q == 0))
          std::printf("%-4u %-13s %3d note: the receiver %s a packet socket\n", payload, name, run,
                      lib[q].packetSocket ? "held" : "held no");
        if (!lib[q].why.empty()) std::printf("%-4u %-13s %3d note: %s\n", payload, name, run, lib[q].why.c_str());
        std::printf("%-4u %-13s %3d %6llu %5llu %36s | %9.1f\n", payload, name, run,
                    static_cast<unsigned long long>(lib[q].completed), static_cast<unsigned long long>(lib[q].failed),
                    "", lib[q].cpu / lib[q].seconds * 1000);
      }
      const double comparator = bare[0].cpu / bare[0].seconds;
      const double imageComparator = bare[1].cpu / bare[1].seconds;
      for (int p = 0; p < 2; ++p) {
        const Ours& r = ours[p];
        if (p == 0 && r.path != DataLinkUDP::ReceptionPath::RING) continue;
        const double side = (r.reception + r.arming) / r.seconds;
        const std::string drops = std::to_string(r.drops);
        if (p == 1 && r.linkDrops != r.drops)
          std::printf("%-4u %-13s %3d note: the link counted %llu drops\n", payload, "ours-socket", run,
                      static_cast<unsigned long long>(r.linkDrops));
        std::printf(
            "%-4u %-13s %3d %6llu %5llu %7llu %6llu %6llu %5s %7llu %8.1f | %9.1f %7.1f %8.1f | %8.1f %6.2f | %8.1f "
            "%6.2f\n",
            payload, p == 0 ? "ours-ring" : "ours-socket", run, static_cast<unsigned long long>(r.received),
            static_cast<unsigned long long>(r.lost), static_cast<unsigned long long>(r.corrupt),
            static_cast<unsigned long long>(r.failed), static_cast<unsigned long long>(r.unseen), drops.c_str(),
            static_cast<unsigned long long>(r.resendRequests), r.received * (kImageSize / 1048576.0) / r.seconds,
            r.reception / r.seconds * 1000, r.arming / r.seconds * 1000, r.consumer / r.seconds * 1000,
            comparator * 1000, side / comparator, imageComparator * 1000, side / imageComparator);
      }
      std::fflush(stdout);
      return true;
    });
    rounds.Go();
    bench::Series sides[2], perImage[2], ratios[2], imageRatios[2], library[2], libraryPerImage[2], overLibrary[2][2];
    for (int p = 0; p < 2; ++p) {
      sides[p] = rounds.Of(oursSide[p], "CPU s/s");
      perImage[p] = rounds.Of(oursSide[p], "CPU s/image");
      ratios[p] = bench::Ratio(sides[p], rounds.Of(bareSide[0], "CPU s/s"));
      imageRatios[p] = bench::Ratio(sides[p], rounds.Of(bareSide[1], "CPU s/s"));
      for (int q = 0; aravis && q < 2; ++q) {
        overLibrary[p][q] = bench::Ratio(perImage[p], rounds.Of(librarySide[q], "CPU s/image"));
      }
    }
    for (int q = 0; aravis && q < 2; ++q) {
      library[q] = rounds.Of(librarySide[q], "CPU s/s");
      libraryPerImage[q] = rounds.Of(librarySide[q], "CPU s/image");
    }
    const bool ringRan = !sides[0].Spread().empty;
    const double target = payload <= 1440 ? 1.5 : 1.3;
    for (int p = 0; p < 2; ++p) {
      if (sides[p].Spread().empty) continue;
      const char* name = p == 0 ? "ours-ring" : "ours-socket";
      PrintSpread(payload, name, "receiving side CPU ms/s:", sides[p], 1000, "");
      PrintSpread(payload, name, "receiving side CPU per image:", perImage[p], 1e6, " us");
      PrintSpread(payload, name, "over the bare loop into 16 KiB:", ratios[p], 1, "");
      PrintSpread(payload, name, "over the bare loop into an image:", imageRatios[p], 1, "");
      PrintSpread(payload, name,
                  "reception thread switches per image:", rounds.Of(oursSide[p], "reception switches/image"), 1, "");
      PrintSpread(payload, name, "arming thread switches per image:", rounds.Of(oursSide[p], "arming switches/image"),
                  1, "");
      PrintSpread(payload, name, "consumer switches per image:", rounds.Of(oursSide[p], "consumer switches/image"), 1,
                  "");
      PrintSpread(payload, name, "per image over library packet:", overLibrary[p][0], 1, "");
      PrintSpread(payload, name, "per image over library socket:", overLibrary[p][1], 1, "");
      std::printf("%-4u %-13s images lost %llu\n", payload, name, static_cast<unsigned long long>(lost[p]));
      if (lost[p] != 0) targetsMet = false;
    }
    for (int q = 0; q < 2; ++q) {
      const char* name = q == 0 ? "lib-packet" : "lib-socket";
      PrintSpread(payload, name, "receiving process CPU ms/s:", library[q], 1000, "");
      PrintSpread(payload, name, "receiving process CPU per image:", libraryPerImage[q], 1e6, " us");
      PrintSpread(payload, name, "receiving process switches per image:", rounds.Of(librarySide[q], "switches/image"),
                  1, "");
      if (!library[q].Spread().empty)
        std::printf("%-4u %-13s images not complete %llu\n", payload, name,
                    static_cast<unsigned long long>(libraryBad[q]));
    }
    // The socket path keeps its target against the bare loop; the ring path
    // costs no more than the socket path, nor (per image) than the
    // library's packet socket where that ran on the same terms: the
    // library's stream has no loss, so with loss on ours that ratio is only
    // shown.
    if (ratios[1].Spread().median > target) targetsMet = false;
    if (ringRan && sides[0].Spread().median > sides[1].Spread().median) targetsMet = false;
    if (ringRan && !overLibrary[0][0].Spread().empty) {
      if (!lossless)
        std::printf("%-4u %-13s the ratio to the library is no target here: its stream has no loss\n", payload,
                    "ours-ring");
      else if (overLibrary[0][0].Spread().median > 1.0)
        targetsMet = false;
    }
  }
  std::printf("%s\n", targetsMet ? "targets met" : "targets NOT met");
  return targetsMet ? 0 : 1;
}
