#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "AviWriterOptions.h"
#include "neighbours/FrameReadout.h"
#include "neighbours/PictureView.h"

// Test equipment of the AVI export: the picture control and the frame
// read-out of camera memory as fakes, and the outside readers' output.

namespace avitest {

// What a command (ffprobe, ffmpeg, python3) prints on its standard output.
inline std::string Run(const std::string& command) {
  std::string output;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return output;
  char buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
  ::pclose(pipe);
  return output;
}

}  // namespace avitest

// The picture control: a 64 x 40 picture (the bottom 8 rows stand for the
// info band) whose bytes show the frame shown last.
class FakePicture : public IPictureView {
 public:
  // Regions: added ones get ids from 1; their place as added or moved.
  struct Roi {
    int32_t left, top, width, height;
    std::string caption;
    bool visible = false, activeBorder = false;
  };
  int32_t AddRoi(int32_t left, int32_t top, int32_t width, int32_t height) override {
    rois[++lastRoi] = Roi{left, top, width, height};
    return lastRoi;
  }
  void DeleteRoi(int32_t id) override { rois.erase(id); }
  void SetRoiCaption(int32_t id, const std::string& caption) override { rois.at(id).caption = caption; }
  void SetRoiActiveBorder(int32_t id, bool active) override { rois.at(id).activeBorder = active; }
  void SetRoiVisible(int32_t id, bool visible) override { rois.at(id).visible = visible; }
  int32_t GetRoiLeft(int32_t id) const override { return rois.count(id) ? rois.at(id).left : 0; }
  int32_t GetRoiTop(int32_t id) const override { return rois.count(id) ? rois.at(id).top : 0; }
  int32_t GetRoiWidth(int32_t id) const override { return rois.count(id) ? rois.at(id).width : 0; }
  int32_t GetRoiHeight(int32_t id) const override { return rois.count(id) ? rois.at(id).height : 0; }
  void Refresh() override { ++refreshes; }
  void SetPaint(bool paint) override {
    paintChanges.push_back(paint);
    IPictureView::SetPaint(paint);
  }
  std::map<int32_t, Roi> rois;
  int32_t lastRoi = 0, refreshes = 0;
  std::vector<bool> paintChanges;
  int32_t fullHeight = -1;  // ImageFullHeight when set, else height + 2

  int32_t ImageWidth() const override { return width; }
  int32_t ImageHeight() const override { return height; }
  int32_t ImageFullHeight() const override { return fullHeight >= 0 ? fullHeight : height + 2; }
  int32_t ImageBits() const override { return bits; }
  intptr_t lpImageBox() override {
    box.width = width;
    box.fullHeight = height + 2;
    box.bitsPerPixel = bits;
    box.bytesPerRow = ((width * bits + 31) / 32) * 4;
    box.pixels = pixels.data();
    return reinterpret_cast<intptr_t>(&box);
  }
  void Show(int32_t frame) {
    const int32_t rowBytes = ((width * bits + 31) / 32) * 4;
    pixels.assign(static_cast<size_t>(rowBytes) * (height + 2), 0);
    for (int32_t y = 0; y < height + 2; ++y)
      for (int32_t x = 0; x < width * bits / 8; ++x)
        pixels[static_cast<size_t>(y) * rowBytes + x] = static_cast<uint8_t>(frame * 3 + x * 5 + y * 11);
  }
  // The frame as a decoder shows it: the bottom `height` rows, top down.
  std::vector<uint8_t> Expected(int32_t frame, int32_t rows) {
    Show(frame);
    const int32_t rowBytes = ((width * bits + 31) / 32) * 4;
    std::vector<uint8_t> out;
    for (int32_t r = rows - 1; r >= 0; --r)
      out.insert(out.end(), pixels.begin() + r * rowBytes, pixels.begin() + r * rowBytes + width * bits / 8);
    return out;
  }
  int32_t width = 64, height = 40, bits = 8;
  std::vector<uint8_t> pixels;
  qv::avi::AviImageDescriptor box;
};

// Frames of camera memory (and bitmap files): ReadFrameRetry shows the frame
// and says its sequence; one frame may fail.
class FakeFrames : public FrameReadout {
 public:
  explicit FakeFrames(FakePicture& picture) : m_picture(picture) {}
  int32_t ReadFrameRetry(int32_t frame) override {
    fetched.push_back(frame);
    if (frame == failAt) return -20;
    m_picture.Show(frame);
    AviFrameInfoRecord() = AviFrameInfo{frame, triggerOf(frame), sequenceOf(frame), "15.12.2024 07:54:00"};
    return 0;
  }
  std::vector<int32_t> fetched;
  int32_t failAt = -1;
  std::function<int32_t(int32_t)> sequenceOf = [](int32_t) { return 0; };
  std::function<int32_t(int32_t)> triggerOf = [](int32_t) { return 7; };

 private:
  FakePicture& m_picture;
};

