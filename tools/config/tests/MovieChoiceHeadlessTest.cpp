// The compressor choice in a process without a QApplication: no window can
// be shown, so the choice counts as cancelled and stays as it was.

#include <gtest/gtest.h>

#include "CompressorList.h"
#include "QvVideoCompressor.h"

namespace {

TEST(MovieChoiceHeadless, NoWindowIsACancelledChoice) {
  qv::avi::COMPVARS choice;
  choice.fccType = qv::avi::ICTYPE_VIDEO;
  choice.fccHandler = qv::avi::FourCCFromText("MJPG");
  choice.lQ = 4200;
  EXPECT_EQ(tavrel::QvVideoCompressor::ChooseCompressor(choice, nullptr), 1u);
  EXPECT_EQ(qv::avi::FourCCText(choice.fccHandler), "MJPG");
  EXPECT_EQ(choice.lQ, 4200);
  EXPECT_EQ(choice.cbSize, 0);
  EXPECT_EQ(choice.hic, nullptr);
}

}  // namespace
