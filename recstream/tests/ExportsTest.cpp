/*
 * Looks up each flat function with dlsym in the running process, so one that is missing or
 * exported only under a mangled C++ name gives null and is named in the failure.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>

#include "RecStream.h"

// The flat functions are found by their plain names in the shared library.
TEST(RecStreamExports, EveryFlatFunctionIsExportedByName) {
  const char* names[] = {
      "GetVersionN",
      "OpenN",
      "WriteN",
      "WriteN_GenareteFrameCounter",
      "GetWriteN",
      "CloseN",
      "BuffersizeN",
      "BuffersN",
      "StartToWriteAtRecordN",
      "SetEndOfFileN",
      "GetDiskValuesN",
      "RecStream_GetRecord",
      "RecStream_GetRecord_Bytes",
      "RecStream_SetEOF_AtRecord",
      "RecStream_FreeRecord",
      "RecStream_GetLastReadStatus",
      "SetScaleFactors",
      "GetScaleFactors",
      "SetScaleMode",
      "GetScaleMode",
      "Interpolate",
  };
  for (const char* name : names) {
    EXPECT_NE(dlsym(RTLD_DEFAULT, name), nullptr) << name;
  }
  // The two calls also run without a file: CloseN gives 0.
  EXPECT_EQ(GetVersionN(), 0x40001);
  EXPECT_EQ(CloseN(), 0);
}
