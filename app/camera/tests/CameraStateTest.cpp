// The image geometry accessors, the command-channel guard and the alignment
// of the window's left position.

#include <gtest/gtest.h>

#include "CamState.h"
#include "state/CameraAccessLock.h"
#include "state/ImageGeometry.h"
#include "testing/CamFixture.h"
#include "vb/VbError.h"

using namespace CamControl;

namespace {

// Checks the accessors that keep the image width, height, minimum size and units, the counted
// guard of the command channel, and the alignment of a window's left position. The functions work
// on the camera state behind Cam(), so a test sets the pixels per step, stores a value in one mode
// and reads it back in another. A call with the value 0 stores nothing and serves as a read. The
// guard tests are sequences, where a result depends on the calls before it.
class CameraState : public CamFixture {
 protected:
  // The accessors convert with these two entries, pixels per width step and per height step, so a
  // test sets them before it stores or reads a value.
  void Steps(int32_t width, int32_t height, int32_t source = 0) {
    Cam().CamVers.gaFrameSourceSteps[source][0] = width;
    Cam().CamVers.gaFrameSourceSteps[source][1] = height;
  }
};

TEST_F(CameraState, WidthAndHeightReadInStepsRoundedHalvesToEven) {
  struct Case {
    // 1282 / 4 = 320.5 goes down to the even 320, while 1286 / 4 = 321.5 goes up to 322; rounding
    // halves up would give 321 in the first case.
    int32_t pixels, step, steps;
  } cases[] = {{1280, 3, 427}, {1282, 4, 320}, {1286, 4, 322}, {1284, 8, 160}, {7, 2, 4}, {5, 2, 2}};
  for (const auto& c : cases) {
    Steps(c.step, c.step);
    AccessImageWidth(GEOMETRY_PIXELS, c.pixels);
    AccessImageHeight(GEOMETRY_PIXELS, c.pixels);
    EXPECT_EQ(AccessImageWidth(GEOMETRY_STEPS, 0), c.steps) << c.pixels << "/" << c.step;
    EXPECT_EQ(AccessImageHeight(GEOMETRY_STEPS, 0), c.steps) << c.pixels << "/" << c.step;
  }
}

TEST_F(CameraState, AWidthStepOfZeroIsRaisedToOneByTheFirstWidthCall) {
  Steps(0, 0);
  AccessImageWidth(GEOMETRY_STEPS, 640);
  EXPECT_EQ(Cam().CamVers.gaFrameSourceSteps[0][0], 1);
  EXPECT_EQ(AccessImageWidth(GEOMETRY_PIXELS, 0), 640);
  EXPECT_EQ(AccessImageWidth(GEOMETRY_STEPS, 0), 640);
  EXPECT_EQ(Cam().CamVers.gaFrameSourceSteps[0][1], 0);  // the height's step is raised by a height call
  EXPECT_EQ(AccessImageHeight(GEOMETRY_PIXELS, 0), 0);
  EXPECT_EQ(Cam().CamVers.gaFrameSourceSteps[0][1], 1);
}

TEST_F(CameraState, ModesStoreAndReadTheirOwnFields) {
  Steps(2, 4);
  EXPECT_EQ(AccessImageWidth(GEOMETRY_STEPS, 300), 300);  // stored as 600 pixels
  EXPECT_EQ(AccessImageWidth(GEOMETRY_PIXELS, 0), 600);
  EXPECT_EQ(AccessImageWidth(GEOMETRY_MAXIMUM, 1280), 1280);
  EXPECT_EQ(AccessImageWidth(GEOMETRY_PIXELS, 0), 600);
  EXPECT_EQ(AccessImageWidth(7, 100), 0);  // an unknown mode stores steps and reads 0
  EXPECT_EQ(AccessImageWidth(GEOMETRY_PIXELS, 0), 200);
  AccessImageHeight(GEOMETRY_STEPS, 10);
  EXPECT_EQ(AccessImageHeight(GEOMETRY_PIXELS, 0), 40);
  EXPECT_EQ(AccessImageHeight(GEOMETRY_MAXIMUM, 0), 0);
}

TEST_F(CameraState, MinimaAndUnitsAreKeptInSteps) {
  Steps(4, 2);
  EXPECT_EQ(AccessMinImageSize(GEOMETRY_PIXELS, 0, 10), 8);  // 2.5 steps, half to even: 2 steps = 8 pixels
  EXPECT_EQ(AccessMinImageSize(GEOMETRY_STEPS, 0, 0), 2);
  EXPECT_EQ(AccessMinImageSize(GEOMETRY_PIXELS, 1, 7), 8);  // 3.5 -> 4 height steps
  EXPECT_EQ(AccessMinImageSize(GEOMETRY_STEPS, 1, 0), 4);
  EXPECT_EQ(AccessMinImageSize(5, 1, 9), 0);  // stored as given, read 0
  EXPECT_EQ(AccessMinImageSize(GEOMETRY_STEPS, 1, 0), 9);

  EXPECT_EQ(AccessImagePar4(GEOMETRY_STEPS, 0, 80), 80);
  EXPECT_EQ(AccessImagePar4(GEOMETRY_PIXELS, 0, 0), 320);
  EXPECT_EQ(AccessImagePar4(GEOMETRY_PIXELS, 2, 24), 24);  // 6 width steps
  EXPECT_EQ(AccessImagePar4(GEOMETRY_STEPS, 2, 0), 6);
  EXPECT_EQ(AccessImagePar4(GEOMETRY_STEPS, 1, 3), 3);
  // The 3 height steps of 2 pixels give 6; the unit under selector 2 would read 24 pixels here.
  EXPECT_EQ(AccessImagePar4(GEOMETRY_PIXELS, 9, 0), 6);  // any other selector: the height unit
}

TEST_F(CameraState, ValuesOfZeroOrLessAndStepsOfZeroChangeNothing) {
  Steps(2, 2);
  AccessImageWidth(GEOMETRY_PIXELS, 640);
  AccessImageHeight(GEOMETRY_MAXIMUM, 480);
  AccessMinImageSize(GEOMETRY_STEPS, 0, 16);
  AccessImagePar4(GEOMETRY_STEPS, 1, 5);
  const CamValueBlock before = Cam().block;
  for (int32_t value : {0, -1, -640}) {
    for (int32_t mode : {0, 1, 2, 3}) {
      AccessImageWidth(mode, value);
      AccessImageHeight(mode, value);
      AccessMinImageSize(mode, 0, value);
      AccessMinImageSize(mode, 1, value);
      AccessImagePar4(mode, 0, value);
      AccessImagePar4(mode, 1, value);
      AccessImagePar4(mode, 2, value);
    }
  }
  // A height step of 0 for the minimum: the quotient fails, nothing is
  // stored and the pixel read is 0.
  Steps(2, 0);
  // Unlike the width and height calls, these two do not raise a step of 0 to 1; with a step of 1
  // the 12 would be stored and read back.
  EXPECT_EQ(AccessMinImageSize(GEOMETRY_PIXELS, 1, 12), 0);
  EXPECT_EQ(AccessImagePar4(GEOMETRY_PIXELS, 1, 12), 0);
  const CamValueBlock& after = Cam().block;
  EXPECT_EQ(after.lngImageWidth, before.lngImageWidth);
  EXPECT_EQ(after.lngMaxImageHeight, before.lngMaxImageHeight);
  EXPECT_EQ(after.lngMinImageWidth, before.lngMinImageWidth);
  EXPECT_EQ(after.lngMinImageHeight, before.lngMinImageHeight);
  EXPECT_EQ(after.lngAlignUnitY, before.lngAlignUnitY);
}

TEST_F(CameraState, TheStepsOfTheCurrentFrameSourceApplyAtEveryCall) {
  Steps(1, 1, FRAME_SOURCE_CAMERA);
  Steps(2, 2, FRAME_SOURCE_RAW_FILE);
  AccessImageWidth(GEOMETRY_PIXELS, 1280);
  EXPECT_EQ(AccessImageWidth(GEOMETRY_STEPS, 0), 1280);
  Cam().CamVers.gFrameSource = FRAME_SOURCE_RAW_FILE;
  EXPECT_EQ(AccessImageWidth(GEOMETRY_STEPS, 0), 640);
}

TEST_F(CameraState, TheGuardCountsItsOwnerOnlyAndReportsBusy) {
  // The rows are one sequence on the same guard. Owner 3's enter while owner 1 holds it leaves the
  // count at 2 but still returns -1, so the result tells busy or free, not whether the caller got
  // the guard. A leave at count 0 keeps it at 0.
  struct Step {
    int32_t op;
    int16_t owner;
    int16_t busy;
    int32_t count;
  } steps[] = {
      {LOCK_ENTER, 1, -1, 1}, {LOCK_ENTER, 1, -1, 2}, {LOCK_ENTER, 3, -1, 2}, {LOCK_LEAVE, 3, -1, 2},
      {LOCK_QUERY, 0, -1, 2}, {LOCK_LEAVE, 1, -1, 1}, {LOCK_LEAVE, 1, 0, 0},  {LOCK_LEAVE, 1, 0, 0},
      {LOCK_ENTER, 3, -1, 1}, {LOCK_LEAVE, 1, -1, 1}, {LOCK_LEAVE, 3, 0, 0},
  };
  int i = 0;
  for (const auto& s : steps) {
    EXPECT_EQ(CameraAccessLock(s.op, int16_t(s.owner)), s.busy) << "step " << i;
    EXPECT_EQ(Cam().block.lngLockCount, s.count) << "step " << i;
    ++i;
  }
}

TEST_F(CameraState, AResetFreesTheGuardAndTheNextEnterTakesIt) {
  for (int i = 0; i < 3; ++i) CameraAccessLock(LOCK_ENTER, LOCK_OWNER_FIRMWARE_DOWNLOAD);
  int16_t owner = 9;
  EXPECT_EQ(CameraAccessLock(LOCK_READ_OWNER, owner), -1);
  EXPECT_EQ(owner, 2);
  // Owner 7 does not hold the guard, yet its reset drops the three enters at once.
  EXPECT_EQ(CameraAccessLock(LOCK_RESET, 7), 0);
  EXPECT_EQ(CameraAccessLock(LOCK_QUERY, 0), 0);
  CameraAccessLock(LOCK_READ_OWNER, owner);
  EXPECT_EQ(owner, 2);  // kept by the reset
  EXPECT_EQ(CameraAccessLock(LOCK_ENTER, LOCK_OWNER_MEMORY_REQUEST), -1);
  CameraAccessLock(LOCK_READ_OWNER, owner);
  // 0 is a real owner here, so reading an owner of 0 does not mean that the guard is free.
  EXPECT_EQ(owner, 0);
}

TEST_F(CameraState, TheLeftPositionIsAlignedToItsUnitInsideTheSensor) {
  Steps(1, 1);
  AccessImagePar4(GEOMETRY_STEPS, 2, 8);
  AccessImageWidth(GEOMETRY_MAXIMUM, 1280);
  // 13 / 8 = 1.625 rounds to 2 units, 16, but with a width of 1270 only 10 positions are left of
  // 1280, so 8 is taken. 12 / 8 = 1.5 goes to the even 2. 1276 rounds to 1280, which leaves no
  // room for 8 more, hence 1272.
  struct Case {
    int32_t value, width, aligned;
  } cases[] = {{13, 0, 16}, {13, 1270, 8}, {12, 0, 16},     {11, 0, 8},
               {3, 0, 0},   {-20, 0, 0},   {1272, 8, 1272}, {1276, 8, 1272}};
  for (const auto& c : cases) EXPECT_EQ(AlignImageWidth(c.value, c.width), c.aligned) << c.value << "," << c.width;
}

TEST_F(CameraState, ALeftPositionUnitOfZeroIsReportedToTheCaller) {
  Steps(1, 1);
  AccessImageWidth(GEOMETRY_MAXIMUM, 1280);
  // This test stores no unit for the left position, so the rounding divides by 0; the error has to
  // reach the caller instead of turning into a position.
  try {
    AlignImageWidth(13, 0);
    FAIL() << "no failure reported";
  } catch (const vb::VbError& e) {
    EXPECT_EQ(e.Number(), vb::VB_ERR_DIVISION_BY_ZERO);
  }
}

}  // namespace
