/*
 * Drives the exported bridge functions against small test libraries that report their loads,
 * unloads and calls to SerialProbe. A test loads a library by name, calls the forwarders, then
 * compares the probe's record with what it passed in. The bridge and the probe both outlive a
 * single test, so the fixture resets them around each one.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "Environment.h"
#include "SerBridge.h"
#include "SerialProbe.h"

namespace {

namespace fs = std::filesystem;

// Whether the library file beside the test is in the process now.
bool IsLoaded(const std::string& file) {
  // RTLD_NOLOAD gives a handle only when the library is already resident, so the check itself
  // loads nothing. A handle it does give counts as one more reference and has to be closed, or the
  // library would stay in the process after the bridge releases it.
  void* handle = ::dlopen((qv::platform::ProgramFolder() / file).c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (handle == nullptr) return false;
  ::dlclose(handle);
  return true;
}

std::vector<std::string> CalledFunctions() {
  std::vector<std::string> names;
  for (const auto& call : SerialProbe::Get().Calls()) names.push_back(call.library + " " + call.function);
  return names;
}

class SerBridge : public ::testing::Test {
 protected:
  // Clearing here rather than in TearDown also drops the unload that the previous test's TearDown
  // may have caused.
  void SetUp() override { SerialProbe::Get().Clear(); }
  void TearDown() override { FreeCLLibrary(); }
};

// Every forwarder of an unloaded bridge answers -1 and reaches no library.
void ExpectNothingLoaded() {
  void* ref = nullptr;
  char buffer[4] = {};
  uint32_t count = 4;
  EXPECT_EQ(clSerialInitStdCall(0, &ref), -1);
  EXPECT_EQ(clSerialReadStdCall(ref, buffer, &count, 500), -1);
  EXPECT_EQ(clSerialWriteStdCall(ref, buffer, &count, 200), -1);
  EXPECT_EQ(clSerialCloseStdCall(ref), -1);
  // The count goes in as 4 and must come back as 4: an unloaded bridge leaves the caller's
  // variable untouched.
  EXPECT_EQ(count, 4u);
}

TEST_F(SerBridge, AnUnknownLibraryGivesMinusOneAndLeavesNothingLoaded) {
  EXPECT_EQ(LoadCLLibrary("NoSuchSerial.DLL"), -1);
  ExpectNothingLoaded();
  // A null name is turned into an empty one before loading, so both calls take the same failing
  // path.
  EXPECT_EQ(LoadCLLibrary(nullptr), -1);
  EXPECT_EQ(LoadCLLibrary(""), -1);
  EXPECT_TRUE(SerialProbe::Get().Calls().empty());
  EXPECT_EQ(FreeCLLibrary(), 0);
}

TEST_F(SerBridge, ALibraryWithoutCloseIsRefusedAndReleasedAgain) {
  EXPECT_EQ(LoadCLLibrary("clsertest3.dll"), -1);
  // The library does get loaded, since its functions can only be looked up afterwards; the failed
  // lookup then closes it, hence one load and one unload.
  EXPECT_EQ(SerialProbe::Get().Loads("clsertest3"), 1);
  EXPECT_EQ(SerialProbe::Get().Unloads("clsertest3"), 1);
  EXPECT_FALSE(IsLoaded("libclsertest3.so"));
  ExpectNothingLoaded();
  EXPECT_TRUE(SerialProbe::Get().Calls().empty());
}

TEST_F(SerBridge, TheFourCallsReachTheLibraryWithTheCallersArguments) {
  ASSERT_EQ(LoadCLLibrary("CLSERTEST4.DLL"), 0);
  EXPECT_TRUE(IsLoaded("libclsertest4.so"));

  void* ref = nullptr;
  EXPECT_EQ(clSerialInitStdCall(5, &ref), 0);
  EXPECT_NE(ref, nullptr);
  // The result -3 comes from the test library, which shows that its error codes pass through
  // unchanged and are not folded into the bridge's own -1.
  EXPECT_EQ(clSerialInitStdCall(9, &ref), -3);

  char buffer[8] = {};
  uint32_t count = 8;
  EXPECT_EQ(clSerialReadStdCall(ref, buffer, &count, 500), 0);
  EXPECT_EQ(count, 3u);  // the library's count reaches the caller's variable
  EXPECT_EQ(std::string(buffer, count), "ok!");
  count = 8;
  EXPECT_EQ(clSerialReadStdCall(ref, buffer, &count, 13), -7);

  char text[] = ":v";
  uint32_t written = 2;
  EXPECT_EQ(clSerialWriteStdCall(ref, text, &written, 200), 0);
  EXPECT_EQ(clSerialCloseStdCall(ref), 0);

  const auto& calls = SerialProbe::Get().Calls();
  // Two inits, two reads, one write and one close. Index 3 is the second read, the one that gave
  // -7, so the write is at 4 and the close at 5.
  ASSERT_EQ(calls.size(), 6u);
  EXPECT_EQ(calls[0].function, "clSerialInit");
  EXPECT_EQ(calls[0].index, 5u);
  EXPECT_EQ(calls[1].index, 9u);
  EXPECT_EQ(calls[2].function, "clSerialRead");
  EXPECT_EQ(calls[2].ref, ref);
  EXPECT_EQ(calls[2].buffer, buffer);
  // Compares addresses: the library has to receive the caller's own variable, not a copy, for its
  // count to come back. The value at entry is checked separately through countIn.
  EXPECT_EQ(calls[2].count, &count);
  EXPECT_EQ(calls[2].countIn, 8u);
  EXPECT_EQ(calls[2].timeoutMs, 500u);
  EXPECT_EQ(calls[4].function, "clSerialWrite");
  EXPECT_EQ(calls[4].buffer, text);
  EXPECT_EQ(calls[4].count, &written);
  EXPECT_EQ(calls[4].countIn, 2u);
  EXPECT_EQ(calls[4].timeoutMs, 200u);
  EXPECT_EQ(calls[5].function, "clSerialClose");
  EXPECT_EQ(calls[5].ref, ref);
  for (const auto& call : calls) EXPECT_EQ(call.library, "clsertest4");
}

TEST_F(SerBridge, ASecondLoadReleasesTheFirstLibraryBeforeLoadingTheNext) {
  ASSERT_EQ(LoadCLLibrary("clsertest4.dll"), 0);
  ASSERT_EQ(LoadCLLibrary("clsertwin.dll"), 0);
  EXPECT_EQ(SerialProbe::Get().Events(),
            (std::vector<std::string>{"load clsertest4", "unload clsertest4", "load clsertwin-beside"}));
  EXPECT_FALSE(IsLoaded("libclsertest4.so"));
  void* ref = nullptr;
  EXPECT_EQ(clSerialInitStdCall(0, &ref), 0);
  EXPECT_EQ(CalledFunctions(), (std::vector<std::string>{"clsertwin-beside clSerialInit"}));

  // A failed load leaves nothing loaded either: the one before is gone.
  EXPECT_EQ(LoadCLLibrary("clsertest3.dll"), -1);
  // Load releases the old library before it tries the new one, so the twin is gone although its
  // replacement was refused.
  EXPECT_EQ(SerialProbe::Get().Unloads("clsertwin-beside"), 1);
  ExpectNothingLoaded();
}

TEST_F(SerBridge, FreeReportsWhetherALibraryWasReleased) {
  EXPECT_EQ(FreeCLLibrary(), 0);
  ASSERT_EQ(LoadCLLibrary("clsertest4.dll"), 0);
  EXPECT_NE(FreeCLLibrary(), 0);
  EXPECT_EQ(SerialProbe::Get().Unloads("clsertest4"), 1);
  EXPECT_EQ(FreeCLLibrary(), 0);
  ExpectNothingLoaded();
}

TEST_F(SerBridge, ABareNameIsLookedForBesideTheProgramThenOnTheLoadersPath) {
  // libclsertwin.so lies beside the program and in the loader's path folder.
  ASSERT_EQ(LoadCLLibrary("ClSerTwin.Dll"), 0);
  void* ref = nullptr;
  clSerialInitStdCall(0, &ref);
  // libclserpath.so lies only in the loader's path folder.
  ASSERT_EQ(LoadCLLibrary("clserpath.dll"), 0);
  clSerialInitStdCall(0, &ref);
  // The suffix in the recorded name tells which copy of the twin ran: the one beside the program
  // wins over the one in the path folder.
  EXPECT_EQ(CalledFunctions(), (std::vector<std::string>{"clsertwin-beside clSerialInit", "clserpath clSerialInit"}));
}

TEST_F(SerBridge, ANameWithAFolderIsLoadedFromThatFolder) {
  const fs::path folder = qv::platform::ProgramFolder() / "serbridge-path";
  ASSERT_EQ(LoadCLLibrary((folder / "CLSERTWIN.DLL").c_str()), 0);
  void* ref = nullptr;
  clSerialInitStdCall(0, &ref);
  // A library of this name does lie beside the program, so the failure shows that a name with a
  // folder is not looked for elsewhere.
  ASSERT_EQ(LoadCLLibrary((folder / "libclsertest4.so").c_str()), -1);  // not in that folder
  ASSERT_EQ(LoadCLLibrary((qv::platform::ProgramFolder() / "libclsertest4.so").c_str()), 0);
  clSerialInitStdCall(0, &ref);
  EXPECT_EQ(CalledFunctions(), (std::vector<std::string>{"clsertwin-path clSerialInit", "clsertest4 clSerialInit"}));
}

}  // namespace
