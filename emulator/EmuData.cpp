#include "EmuData.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <future>

namespace nvi {

namespace {
constexpr uint32_t kTrailerSize = 32;
constexpr uint32_t kTrailerMarker = 0xFFFF0000;
constexpr uint8_t kPacketError = 0x01;
constexpr uint8_t kPacketLast = 0x02;
}  // namespace

EmuDataChannel::EmuDataChannel(EmuDevice& device, uint16_t channel)
    : device_(device), channel_(channel), guard_(std::make_shared<Guard>()) {
  guard_->channel = this;
}

EmuDataChannel::~EmuDataChannel() {
  {
    std::lock_guard<std::mutex> lock(guard_->mutex);
    guard_->channel = nullptr;
  }
  Stop();
}

bool EmuDataChannel::Start(std::string* error) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = false;
    random_.seed(faults_.seed);
  }
  // The port belongs to the device and may outlive this object: its handler
  // reaches the channel only while the channel exists.
  std::shared_ptr<Guard> guard = guard_;
  port_ = device_.AddPort(
      static_cast<uint16_t>(kDataPortBase + channel_),
      [guard](EmuPort& port, const Datagram& d) {
        std::lock_guard<std::mutex> lock(guard->mutex);
        if (guard->channel) guard->channel->Handle(port, d);
      },
      error);
  if (!port_) return false;
  thread_ = std::thread([this] { Loop(); });
  return true;
}

void EmuDataChannel::Stop() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  cv_.notify_all();
  if (thread_.joinable()) thread_.join();
}

uint32_t EmuDataChannel::ImageSize() const {
  uint32_t size = device_.PeekRegister(kRegImageSize);
  return size ? size : defaultImageSize_.load();
}

uint32_t EmuDataChannel::PayloadSize() const {
  uint32_t size = device_.PeekRegister(kRegPacketSize) & 0x3FFF;
  return size ? size : 1440;
}

void EmuDataChannel::SetFaults(const EmuStreamFaults& faults) {
  std::lock_guard<std::mutex> lock(mutex_);
  faults_ = faults;
  random_.seed(faults.seed);
}

void EmuDataChannel::AddFault(const EmuPacketFault& fault) {
  std::lock_guard<std::mutex> lock(mutex_);
  scripted_.push_back(fault);
}

void EmuDataChannel::ClearFaults() {
  std::lock_guard<std::mutex> lock(mutex_);
  scripted_.clear();
  faults_ = EmuStreamFaults{};
}

uint8_t EmuDataChannel::PatternByte(uint32_t imageId, uint32_t offset) {
  // Row-like structure: a line of 1024 bytes carries its line number, the
  // column and the image id, so a misplaced packet shows.
  return static_cast<uint8_t>((offset & 0x3FF) + (offset >> 10) * 3 + imageId * 29);
}

void EmuDataChannel::SetImageSource(ImageSource source) {
  std::lock_guard<std::mutex> lock(mutex_);
  imageSource_ = std::move(source);
}

EmuDataChannel::Window EmuDataChannel::ImageWindow(uint32_t size) const {
  constexpr uint32_t kRegGeometryX = 0x10, kRegGeometryY = 0x14;
  const uint32_t x = device_.PeekRegister(kRegGeometryX), y = device_.PeekRegister(kRegGeometryY);
  const uint32_t width = x & 0x3FFF, height = y & 0x3FFF;
  Window window;
  if (width == 0 || height == 0 || size == 0 || size % height != 0 || (size / height) % width != 0) return window;
  const uint32_t bytesPerPixel = size / height / width;
  window.lineBytes = size / height;
  window.lines = height;
  window.left = ((x >> 16) & 0x7FFF) * bytesPerPixel;
  window.top = (y >> 16) & 0x7FFF;
  return window;
}

void EmuDataChannel::TakeWindow(const std::vector<uint8_t>& camera, uint32_t cameraLine, const Window& window,
                                uint8_t* data, uint32_t size) {
  std::memset(data, 0, size);
  if (cameraLine == 0 || window.lineBytes == 0) return;
  for (uint32_t row = 0; row < window.lines && static_cast<uint64_t>(row + 1) * window.lineBytes <= size; ++row) {
    const uint64_t from = static_cast<uint64_t>(window.top + row) * cameraLine + window.left;
    if (window.left >= cameraLine || from >= camera.size()) break;
    const uint64_t take = std::min<uint64_t>({window.lineBytes, cameraLine - window.left, camera.size() - from});
    std::memcpy(data + static_cast<size_t>(row) * window.lineBytes, camera.data() + from, static_cast<size_t>(take));
  }
}

void EmuDataChannel::FillPattern(uint32_t imageId, uint8_t* data, uint32_t size) {
  FillPatternAt(imageId, 0, data, size);
}

void EmuDataChannel::FillPatternAt(uint32_t imageId, uint32_t offset, uint8_t* data, uint32_t size) {
  // A line counts up by one from its first byte: each is a piece of one
  // ramp, copied (images of hundreds of MiB are built in a fraction of the
  // time they take on the wire).
  static const std::array<uint8_t, 2048> ramp = [] {
    std::array<uint8_t, 2048> r{};
    for (size_t i = 0; i < r.size(); ++i) r[i] = static_cast<uint8_t>(i);
    return r;
  }();
  for (uint32_t done = 0; done < size;) {
    const uint32_t at = offset + done;
    const uint32_t length = std::min(1024 - (at & 0x3FF), size - done);
    std::memcpy(data + done, ramp.data() + PatternByte(imageId, at), length);
    done += length;
  }
}

bool EmuDataChannel::HasFault(uint32_t image, uint32_t packet, EmuPacketFault::Kind kind, uint32_t* value) const {
  for (const EmuPacketFault& f : scripted_) {
    if (f.image == image && f.packet == packet && f.kind == kind) {
      if (value) *value = f.value;
      return true;
    }
  }
  return false;
}

bool EmuDataChannel::DroppedFirstTime(uint32_t image, uint32_t packet) const {
  for (const EmuPacketFault& f : scripted_) {
    if (f.image != image) continue;
    if ((f.kind == EmuPacketFault::DROP || f.kind == EmuPacketFault::DROP_ALWAYS) && f.packet == packet) return true;
    if (f.kind == EmuPacketFault::DROP_FROM && f.packet <= packet) return true;
  }
  return false;
}

bool EmuDataChannel::BuildImage(uint32_t id, uint32_t index, bool fromRecording, Image& image,
                                std::vector<std::vector<uint8_t>>* reuse) {
  image = Image{id, index, {}};
  const uint32_t size = ImageSize();
  const uint32_t payload = PayloadSize();
  ImageSource source;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    source = imageSource_;
  }
  // The synthetic pattern goes straight into the packets; a source's frame
  // is taken whole first.
  std::vector<uint8_t> data;
  if (source) {
    data.resize(size);
    if (!source(id, data.data(), size) && !fromRecording) return false;
  }
  const uint32_t count = size == 0 ? 1 : (size + payload - 1) / payload;
  // The packets of an image no longer kept are written over: an image of
  // hundreds of MiB in new memory takes longer to build than to send on a
  // busy machine.
  if (reuse) image.packets = std::move(*reuse);
  image.packets.resize(count);
  uint32_t status = trailerStatus_;
  for (uint32_t n = 0; n < count; ++n) {
    const uint32_t begin = n * payload;
    const uint32_t length = std::min(payload, size - std::min(size, begin));
    const bool last = n + 1 == count;
    std::vector<uint8_t>& packet = image.packets[n];
    packet.resize(kHeaderSize + length + (last ? kTrailerSize : 0));
    uint8_t flags = last ? kPacketLast : 0;
    if (HasFault(index, n, EmuPacketFault::ERROR_FLAG)) flags |= kPacketError;
    packet[0] = 1;  // image data whose last packet carries the trailer
    packet[1] = flags;
    PutU16(&packet[2], static_cast<uint16_t>(n));
    PutU16(&packet[4], static_cast<uint16_t>(length + (last ? kTrailerSize : 0)));
    PutU32(&packet[6], id);
    if (length && source)
      std::memcpy(&packet[kHeaderSize], &data[begin], length);
    else if (length)
      FillPatternAt(id, begin, &packet[kHeaderSize], length);
    if (last) {
      uint8_t* t = &packet[kHeaderSize + length];
      std::memset(t, 0, kTrailerSize);
      uint32_t s = status;
      HasFault(index, n, EmuPacketFault::TRAILER_STATUS, &s);
      PutU32(t, s);
      t[4] = static_cast<uint8_t>(channel_);
      PutU16(t + 6, static_cast<uint16_t>(id));
      PutU32(t + 12, id * 1000u + 7);  // time stamp
      uint32_t marker = HasFault(index, n, EmuPacketFault::BAD_TRAILER) ? 0xFFFF0001 : kTrailerMarker;
      for (int i = 0; i < 4; ++i) PutU32(t + 16 + 4 * i, marker);
    }
  }
  return true;
}

void EmuDataChannel::Handle(EmuPort& port, const Datagram& d) {
  WireHeader h;
  if (!DecodeHeader(d.bytes.data(), d.bytes.size(), h) || h.command != kCmdModule) return;
  if (h.address == kAcquisitionControl && d.bytes.size() >= kHeaderSize + 4) {
    port.SetPeer(d.from);
    uint32_t word = GetU32(&d.bytes[kHeaderSize]);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      controlWords_.push_back({word, std::chrono::steady_clock::now()});
      stats_.controlWords++;
    }
    cv_.notify_all();
    StartRun(word);
    return;
  }
  if ((h.address & 0xFFFF) == kResendAddress && d.bytes.size() >= 18) {
    const uint16_t packet = static_cast<uint16_t>(h.address >> 16);
    const uint32_t imageId = GetU32(&d.bytes[10]);
    std::vector<uint8_t> bytes;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stats_.resendRequests++;
      resendsAsked_.emplace_back(imageId, packet);
      auto image = std::find_if(kept_.begin(), kept_.end(), [&](const Image& i) { return i.id == imageId; });
      if (image == kept_.end() || packet >= image->packets.size() ||
          HasFault(image->index, packet, EmuPacketFault::DROP_ALWAYS)) {
        stats_.resendsUnknown++;
        return;
      }
      std::uniform_real_distribution<double> u(0, 1);
      if (faults_.resendDropRate > 0 && u(random_) < faults_.resendDropRate) {
        stats_.packetsDropped++;
        return;
      }
      bytes = image->packets[packet];
      uint32_t wrong = 0;
      if (HasFault(image->index, packet, EmuPacketFault::WRONG_RESEND, &wrong)) {
        PutU16(&bytes[2], static_cast<uint16_t>(wrong));
      }
      stats_.packetsResent++;
    }
    Send(bytes);
    // A resent packet takes its place on the wire beside the stream: the two
    // together go out at the paced rate, as on a wire of that rate.
    Pace(bytes.size());
  }
}

void EmuDataChannel::StartRun(uint32_t controlWord) {
  if (controlWord & kControlRecording) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      recording_ = (controlWord & kControlContinuous) != 0;
      if (recording_) {
        recorded_.clear();
        playback_ = 0;
        pacer_.Restart(std::chrono::steady_clock::now());
      }
    }
    cv_.notify_all();
    return;
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    const bool continuous = controlWord & kControlContinuous;
    const uint32_t quantity = controlWord & kControlQuantityMask;
    const bool fromRecording = (controlWord & kControlFromRecording) != 0;
    // A request for more images during a finite run adds to it; a continuous
    // word replaces it; a stop word ends it.
    const bool finiteRunning = streaming_ && !continuous_;
    const bool adds = !continuous && quantity > 0 && finiteRunning && fromRecording == fromRecording_;
    // A finite request for the other source waits until the run has ended.
    if (!continuous && quantity > 0 && finiteRunning && fromRecording != fromRecording_) {
      pendingRuns_.push_back({quantity, fromRecording});
      return;
    }
    pendingRuns_.clear();
    remaining_ = adds ? remaining_ + quantity : quantity;
    // An image of an earlier run still on its way does not count for this one.
    if (!adds) ++run_;
    fromRecording_ = fromRecording;
    continuous_ = continuous;
    streaming_ = continuous_ || remaining_ > 0;
    pacer_.Restart(std::chrono::steady_clock::now());
  }
  cv_.notify_all();
}

void EmuDataChannel::NextRun() {
  streaming_ = false;
  if (pendingRuns_.empty()) return;
  const PendingRun next = pendingRuns_.front();
  pendingRuns_.pop_front();
  ++run_;
  remaining_ = next.quantity;
  fromRecording_ = next.fromRecording;
  continuous_ = false;
  streaming_ = true;
}

void EmuDataChannel::Send(const std::vector<uint8_t>& bytes) {
  if (port_) port_->SendToLastPeer(bytes);
}

void EmuDataChannel::SendDue(bool all) {
  std::vector<std::vector<uint8_t>> due;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto now = std::chrono::steady_clock::now();
    while (!delayed_.empty() && (all || delayed_.front().due <= now)) {
      due.push_back(std::move(delayed_.front().bytes));
      delayed_.pop_front();
    }
  }
  for (auto& d : due) Send(d);
}

void EmuDataChannel::Pace(uint64_t bytes) {
  double rate = rate_;
  if (rate <= 0) return;
  auto now = std::chrono::steady_clock::now();
  std::chrono::steady_clock::time_point due;
  {
    // A run started by the host restarts the schedule under the lock.
    std::lock_guard<std::mutex> lock(mutex_);
    due = pacer_.Sent(bytes, rate, now);
  }
  if (due > now + std::chrono::microseconds(200)) std::this_thread::sleep_until(due);
}

bool EmuDataChannel::MayBuildAhead() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return !imageSource_ && scripted_.empty();
}

void EmuDataChannel::Loop() {
  // The image built ahead, and the freeing of images no longer kept;
  // waited for before the loop ends.
  std::future<Prebuilt> next;
  std::future<void> freeing;
  std::vector<std::vector<uint8_t>> spare;  // packets of an image no longer kept
  for (;;) {
    uint32_t id, index, run;
    bool fromRecording;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      cv_.wait_for(lock, std::chrono::milliseconds(delayed_.empty() ? 50 : 1),
                   [&] { return stop_ || streaming_.load() || recording_; });
      if (stop_) return;
      if (!streaming_ && recording_) {
        // An image into the recording memory, none onto the wire.
        recorded_.push_back(nextImageId_++);
        while (recorded_.size() > recordingCapacity_) recorded_.pop_front();
        lock.unlock();
        if (rate_ > 0) {
          Pace(ImageSize());
        } else {
          std::this_thread::sleep_for(std::chrono::milliseconds(10));  // unpaced: 100 images a second
        }
        continue;
      }
      if (!streaming_) {
        lock.unlock();
        SendDue(false);
        continue;
      }
      if (fromRecording_) {
        if (playback_ >= recorded_.size()) {
          if (!continuous_ || recorded_.empty()) {
            // The recording is over (or empty): a finite run ends, the next
            // one starts from the first image; a continuous one waits for
            // its stop word.
            if (!continuous_) {
              playback_ = 0;
              NextRun();
            }
            cv_.notify_all();
            cv_.wait_for(lock, std::chrono::milliseconds(20), [&] { return stop_; });
            continue;
          }
          playback_ = 0;
        }
        id = recorded_[playback_++];
      } else {
        id = nextImageId_++;
      }
      index = nextIndex_++;
      run = run_;
      fromRecording = fromRecording_;
    }
    Image image;
    Prebuilt ready = next.valid() ? next.get() : Prebuilt{};
    const bool prebuilt = !fromRecording && ready.built && ready.image.id == id && ready.image.index == index &&
                          ready.status == trailerStatus_ && ready.size == ImageSize() &&
                          ready.payload == PayloadSize() && MayBuildAhead();
    if (prebuilt) {
      image = std::move(ready.image);
    } else if (!BuildImage(id, index, fromRecording, image)) {
      // No frame from the source yet: the image is still owed, under the same
      // id, and asked for again shortly (or the run is stopped meanwhile).
      std::unique_lock<std::mutex> lock(mutex_);
      if (nextImageId_ == id + 1) nextImageId_ = id;
      if (nextIndex_ == index + 1) nextIndex_ = index;
      cv_.wait_for(lock, std::chrono::milliseconds(2), [&] { return stop_ || run != run_; });
      lock.unlock();
      SendDue(false);
      continue;
    }
    // A large image of the synthetic pattern takes a while to build: the
    // next one of a live run is built while this one goes out, so that the
    // wire stays as busy between two images as a device keeps it.
    if (!fromRecording && ImageSize() >= kBuildAheadBytes && MayBuildAhead()) {
      next = std::async(std::launch::async, [this, id, index, reuse = std::move(spare)]() mutable {
        Prebuilt p;
        p.status = trailerStatus_;
        p.size = ImageSize();
        p.payload = PayloadSize();
        p.built = BuildImage(id + 1, index + 1, false, p.image, &reuse);
        return p;
      });
      spare.clear();
    }
    // Which packets go out the first time, and in which order: the image's
    // own, where it is kept (an image of hundreds of MiB copied would hold
    // up the wire).
    std::vector<const std::vector<uint8_t>*> out;
    Image sending;  // the image while it goes out, when none is kept
    std::vector<Image> released;
    bool withheld = false;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      withheld = silent_ || (index >= withheldFirst_ && index - withheldFirst_ < withheldCount_);
    }
    if (withheld) {
      uint64_t bytes = 0;
      for (const auto& p : image.packets) bytes += p.size();
      Pace(bytes);
      std::lock_guard<std::mutex> lock(mutex_);
      if (run == run_ && !continuous_ && remaining_ > 0 && --remaining_ == 0) NextRun();
      cv_.notify_all();
      continue;
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      std::uniform_real_distribution<double> u(0, 1);
      const auto now = std::chrono::steady_clock::now();
      for (uint32_t n = 0; n < image.packets.size(); ++n) {
        const auto& p = image.packets[n];
        if (DroppedFirstTime(index, n) || (faults_.dropRate > 0 && u(random_) < faults_.dropRate)) {
          stats_.packetsDropped++;
          continue;
        }
        if (faults_.delayRate > 0 && u(random_) < faults_.delayRate) {
          delayed_.push_back({now + std::chrono::milliseconds(faults_.delayMs), p});
          continue;
        }
        out.push_back(&p);
        if (faults_.duplicateRate > 0 && u(random_) < faults_.duplicateRate) out.push_back(&p);
        if (out.size() >= 2 && faults_.reorderRate > 0 && u(random_) < faults_.reorderRate) {
          std::swap(out[out.size() - 1], out[out.size() - 2]);
        }
      }
      // Moving an image keeps its packets where they are.
      kept_.push_back(std::move(image));
      while (kept_.size() > keptImages_) {
        if (kept_.size() == 1)
          sending = std::move(kept_.front());
        else
          released.push_back(std::move(kept_.front()));
        kept_.pop_front();
      }
    }
    // The packets of the first image no longer kept are built over by the
    // next build ahead; the rest, which take a while to free, are freed
    // neither under the lock that resend requests wait for nor before this
    // image goes out.
    if (!released.empty() && spare.empty() && ImageSize() >= kBuildAheadBytes) {
      spare = std::move(released.front().packets);
      released.erase(released.begin());
    }
    if (!released.empty()) {
      freeing = std::async(std::launch::async, [old = std::move(released)]() mutable { old.clear(); });
      released.clear();
    }
    uint64_t bytes = 0;
    for (const auto* p : out) bytes += p->size();
    // The image counts as sent as its last packet goes out, before the pause
    // that paces it: a host may have the whole image by then. Its figures
    // are counted just before that packet, so that a host holding the packet
    // never reads a count without it; the stream ends just after it.
    const auto counted = [&] {
      {
        std::lock_guard<std::mutex> lock(mutex_);
        stats_.imagesSent++;
        stats_.packetsSent += out.size();
        stats_.bytesSent += bytes;
      }
      cv_.notify_all();
    };
    const auto ended = [&] {
      {
        std::lock_guard<std::mutex> lock(mutex_);
        if (run == run_ && !continuous_ && remaining_ > 0 && --remaining_ == 0) NextRun();
      }
      cv_.notify_all();
    };
    if (out.empty()) {
      counted();
      ended();
    }
    for (size_t i = 0; i < out.size(); ++i) {
      const bool last = i + 1 == out.size();
      if (last) counted();
      Send(*out[i]);
      if (last) ended();
      Pace(out[i]->size());
      SendDue(false);
    }
  }
}

bool EmuDataChannel::WaitIdle(uint32_t timeoutMs) {
  std::unique_lock<std::mutex> lock(mutex_);
  return cv_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return !streaming_.load(); });
}

bool EmuDataChannel::WaitForImages(uint64_t count, uint32_t timeoutMs) {
  std::unique_lock<std::mutex> lock(mutex_);
  return cv_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return stats_.imagesSent >= count; });
}

EmuStreamStats EmuDataChannel::Stats() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return stats_;
}

std::vector<uint32_t> EmuDataChannel::ControlWords() const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<uint32_t> words;
  for (const EmuControlWord& w : controlWords_) words.push_back(w.word);
  return words;
}

std::vector<EmuControlWord> EmuDataChannel::ControlWordLog() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return controlWords_;
}

bool EmuDataChannel::WaitForControlWords(size_t count, uint32_t timeoutMs) {
  std::unique_lock<std::mutex> lock(mutex_);
  return cv_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return controlWords_.size() >= count; });
}

void EmuDataChannel::WithholdImages(uint32_t first, uint32_t count) {
  std::lock_guard<std::mutex> lock(mutex_);
  withheldFirst_ = first;
  withheldCount_ = count;
}

std::vector<std::pair<uint32_t, uint16_t>> EmuDataChannel::ResendsAsked() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return resendsAsked_;
}

}  // namespace nvi
