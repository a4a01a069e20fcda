#pragma once

// A display on the memory backend, and what the tests read of it.

#include <gtest/gtest.h>

#include <string>

#include "MemoryBackend.h"
#include "MemoryDisplayWindow.h"
#include "MemorySurfaceDevice.h"
#include "QvDisplayEx.h"
#include "QvErrorInfo.h"

// The protected members the tests reach.
class TestDisplay : public QvDisplayEx {
 public:
  using QvDisplayEx::CloseBackBuffer;
  using QvDisplayEx::CreateBackBuffer;
  using QvDisplayEx::InternalDisplay;
  using QvDisplayEx::OnClose;
  using QvDisplayEx::UpdateSubDisplay;

  // Gives sub-display `sub` a back buffer of width x height, as an image of
  // that size would.
  uint32_t MakeBackBuffer(uint16_t sub, uint32_t width, uint32_t height) {
    GetSubDisplayInfo(sub).imageWidth = width;
    GetSubDisplayInfo(sub).imageHeight = height;
    return CreateBackBuffer(sub);
  }
};

struct DisplayTest : ::testing::Test {
  static std::string Message(const QvErrorInterface& object) {
    QvErrorInfo info;
    object.GetErrorInfo(&info);
    return info.Message;
  }
  static uint32_t Code(const QvErrorInterface& object) { return object.GetErrorInfo(nullptr); }

  // A windowed display of width x height (DEFAULT_SIZE: 640 x 480).
  void OpenWindowed(uint16_t columns = 1, uint16_t rows = 1, uint16_t width = QvDisplayEx::DEFAULT_SIZE,
                    uint16_t height = QvDisplayEx::DEFAULT_SIZE) {
    ASSERT_EQ(display.Open(nullptr, QvDisplayEx::DEFAULT_POSITION, QvDisplayEx::DEFAULT_POSITION, width, height,
                           columns, rows, false),
              0u)
        << Message(display);
  }
  MemorySurfaceDevice& Device() { return *backend.Device(); }
  MemoryDisplayWindow& Window() { return *backend.Window(); }

  // The backend outlives the display.
  MemoryBackend backend;
  TestDisplay display;
};
