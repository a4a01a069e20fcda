/*
 * Prepares recording tests and supplies both sides of their comparisons. SaverHeader fills the
 * shared RawHeader, and Frame derives its bytes from that geometry, so the header must be set
 * before WriteRecFile or ExpectedFramesFile is called and must not change between the two.
 * RecCheck then has an external script read the result. The disk helpers run a test body in a
 * forked child on a tmpfs of limited size, to reach the point where a disk is full.
 */
#include "testing/FilesFixture.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QJsonDocument>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "AppState.h"
#include "CamState.h"
#include "FilesState.h"
#include "Environment.h"
#include "flat/FlatApis.h"
#include "params/CamParTable.h"
#include "rec/RawHeader.h"
#include "rec/RecStreamClass.h"
#include "texts/LanguageFile.h"

#ifndef REC_CHECK_SCRIPT
#error "REC_CHECK_SCRIPT names the outside reader"
#endif

void FilesFixture::SetUp() {
  CamFixture::SetUp();
  ResetFilesState();
  waits = std::make_unique<VirtualWaitService>();
  recFolder = root / "rec";
  std::filesystem::create_directories(recFolder);
  App().gstrAppVersion = "1.2.3";
  App().gaCamPar(0, CP_LineLen) = 640;
  App().gaCamPar(0, CP_NumLin) = 480;
  App().gaCamPar(0, CP_FrameLeft) = 16;
  App().gaCamPar(0, CP_FrameTop) = 8;
  UseLanguageTexts(465, 475);
}

// Loading replaces the application's whole text state, so the texts, tips, file name and language
// are saved first and put back afterwards. Only the requested range is then copied into language
// 0, leaving the other entries as the case had them.
void FilesFixture::UseLanguageTexts(int first, int last) {
  AppState& app = App();
  const auto texts = app.gaLangText;
  const auto tips = app.gaToolTipText;
  const std::string file = app.gstrLangTextFile;
  const int16_t language = app.gLanguage;
  app.gstrLangTextFile = (qv::platform::ProgramFolder() / "CORVAeng.txt").string();
  app.gLanguage = 0;
  ASSERT_EQ(KGRAB::LoadLanguageFile(), 0) << app.gstrLangTextFile;
  const auto loaded = app.gaLangText[0];
  app.gaLangText = texts;
  app.gaToolTipText = tips;
  app.gstrLangTextFile = file;
  app.gLanguage = language;
  for (int n = first; n <= last; ++n) {
    app.gaLangText[0][static_cast<size_t>(n)] = loaded[static_cast<size_t>(n)];
    EXPECT_FALSE(loaded[static_cast<size_t>(n)].empty()) << "text " << n;
  }
}

void FilesFixture::TearDown() {
  // An error from closing is dropped so that the rest of the teardown still runs.
  try {
    FlatApis::CloseN();  // RecStream's one writer is left closed for the next case
  } catch (...) {
  }
  waits.reset();
  ResetFilesState();
  CamFixture::TearDown();
}

void FilesFixture::SaverHeader(int32_t width, int32_t height, int32_t sequences) {
  RawHeader& h = FilesMod().RawHeader;
  h.FormatIdentifier = "QSEQ";
  h.HeaderVersion = 1.0001;
  h.VendorId = DeclaretionsMod::FixedText("Dravenor GmbH", RawHeader::VENDOR_ID_LENGTH);
  h.OffsetToFirstFrame = 0x140000;
  h.ColorMode = 0;
  h.FrameWidthInPixel = width;
  h.FrameHeightInPixel = height;
  h.BitsPerPixel = 8;
  h.BayerFilterStart = 1;
  h.BayerFilterRed = h.BayerFilterGreen = h.BayerFilterBlue = 1.0;
  h.GammaRed = h.GammaGreen = h.GammaBlue = 1.0;
  h.Param_1 = h.Param_2 = 1.0;
  h.Param_3 = 0;
  h.FrameRate = 1000;
  h.TimerBasis_mics = 1;
  h.NumberOfSequences = sequences;
  h.CompleteFixedInfoPart = DeclaretionsMod::FixedText("640x480, 1000 Hz", RawHeader::INFO_LENGTH);
  h.InfoText = DeclaretionsMod::FixedText("", RawHeader::INFO_LENGTH);
  // Comes after NumberOfSequences is set; WriteRecFile later writes into this table by index.
  DeclaretionsMod::EnsureSequenceTable(h);
}

std::vector<uint8_t> FilesFixture::Frame(int32_t number) const {
  const RawHeader& h = FilesMod().RawHeader;
  std::vector<uint8_t> frame(static_cast<size_t>(h.FrameWidthInPixel) * h.FrameHeightInPixel);
  for (int32_t y = 0; y < h.FrameHeightInPixel; ++y) {
    for (int32_t x = 0; x < h.FrameWidthInPixel; ++x) {
      // One byte per pixel, cut to 8 bits: frame 2 at row 1, column 3 gives 7 + 9 + 62 = 78.
      frame[static_cast<size_t>(y) * h.FrameWidthInPixel + x] = static_cast<uint8_t>(y * 7 + x * 3 + number * 31);
    }
  }
  if (frame.size() >= 4) {
    // The pattern repeats every 256 frames, so the frame number in the first four bytes, lowest
    // byte first, is what tells frame 1 from frame 257.
    for (int i = 0; i < 4; ++i) frame[static_cast<size_t>(i)] = static_cast<uint8_t>(number >> (8 * i));
  }
  return frame;
}

int32_t FilesFixture::WriteRecFile(const std::string& name, int32_t count, const std::vector<int32_t>& sequenceFrames) {
  RawHeader& h = FilesMod().RawHeader;
  RecStreamClass file;
  file.SetrecstreamFileName(name, true);
  // This setter takes the rate in hundredths: 1000 becomes 100000.
  file.dblS_FRATE(h.FrameRate * 100);
  file.S_FRATE(static_cast<int32_t>(h.FrameRate));
  file.frames_before_trigger(400);
  file.CamVersbolWrapAround(true);
  file.FirstRecord(1);
  file.GrabberCameraLineLen(h.FrameWidthInPixel);
  file.GrabberCameraNumLin(h.FrameHeightInPixel);
  file.Sequencen(h.NumberOfSequences);
  file.PARAM_FRAMES_DATE("15.12.2024 07:54:00");
  if (file.OpenRecStream() != 0) return -999;
  for (int32_t k = 1; k <= count; ++k) {
    const std::vector<uint8_t> frame = Frame(k);
    // A failed write ends the loop, but the file is still closed below, and the caller gets the
    // result of that close.
    if (file.RecStreamWrite(frame.data(), static_cast<int32_t>(frame.size())) < 0) break;
    file.CamVersLngWriteFrameLast(k);
  }
  // Set before the close, while the file object is still open. The list must not be longer than
  // the header's sequence table, as the index is not checked.
  for (size_t i = 0; i < sequenceFrames.size(); ++i) h.Sequences[i].NumberofFrames = sequenceFrames[i];
  file.lFramesRecorded(count);
  return file.RecStreamClose();
}

std::string FilesFixture::ExpectedFramesFile(int32_t count) {
  // The name is fixed, so a second call overwrites the first file.
  const std::string path = (root / "expected.raw").string();
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  for (int32_t k = 1; k <= count; ++k) {
    const std::vector<uint8_t> frame = Frame(k);
    out.write(reinterpret_cast<const char*>(frame.data()), static_cast<std::streamsize>(frame.size()));
  }
  return path;
}

QJsonObject FilesFixture::RecCheck(const std::string& file, const std::string& expect) {
  // The single quotes let the paths contain spaces. Without an expected file the script gets no
  // --expect option.
  std::string command = "python3 '" REC_CHECK_SCRIPT "' '" + file + "'";
  if (!expect.empty()) command += " --expect '" + expect + "'";
  std::string output;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[4096];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
    ::pclose(pipe);
  }
  // If the script cannot be started or prints no valid JSON object, the result is an empty object,
  // so callers should check for the keys they need.
  return QJsonDocument::fromJson(QByteArray::fromStdString(output)).object();
}

std::vector<uint8_t> FilesFixture::Bytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

namespace {

bool WriteText(const char* file, const std::string& text) {
  int fd = ::open(file, O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  // The text has to go out in one write, because the kernel does not accept an ID map in pieces.
  const bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  ::close(fd);
  return ok;
}

// A mount namespace of its own, as root or in a user namespace of its own.
bool OwnMountNamespace() {
  if (::unshare(CLONE_NEWNS) == 0) return true;
  // Read before the new user namespace exists; inside it, unmapped IDs are reported as the
  // overflow ID.
  const uid_t uid = ::getuid();
  const gid_t gid = ::getgid();
  if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
  // An unprivileged process may write gid_map only after setgroups has been denied, so this comes
  // first.
  WriteText("/proc/self/setgroups", "deny");
  // Each line maps one ID: for user 1000, "0 1000 1" makes that user root inside the namespace,
  // which the mounts need.
  return WriteText("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") &&
         WriteText("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1");
}

}  // namespace

int FilesFixture::RunOnSmallDisk(const std::filesystem::path& folder, int sizeMiB, const std::string& keep,
                                 const std::function<int()>& body) {
  // Widened before the shift, so sizes from 2048 MiB up do not overflow an int; 2 MiB gives
  // 2097152 bytes.
  return RunOnDiskOfBytes(folder, static_cast<uint64_t>(sizeMiB) << 20, keep, body);
}

int FilesFixture::RunOnDiskOfBytes(const std::filesystem::path& folder, uint64_t bytes, const std::string& keep,
                                   const std::function<int()>& body) {
  // Exit code kept for "mount not possible"; a body that returned 99 itself would be reported as
  // -1.
  constexpr int kNotAllowed = 99;
  std::filesystem::create_directories(folder);
  const pid_t child = ::fork();
  if (child < 0) return -1;
  if (child == 0) {
    // Making the whole mount tree private keeps the tmpfs from spreading back to the parent's
    // namespace.
    if (!OwnMountNamespace() || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) _exit(kNotAllowed);
    const std::string options = "size=" + std::to_string(bytes);
    if (::mount("none", folder.c_str(), "tmpfs", 0, options.c_str()) != 0) _exit(kNotAllowed);
    // Runs in the child's copy of memory: only the exit status and the copied file reach the test,
    // and the status keeps just the low 8 bits, so results should lie between 0 and 255.
    const int result = body();
    std::error_code ec;
    // The tmpfs goes away with the child's namespace, so the file is copied to the parent folder,
    // outside the mount. A copy error is ignored and shows only as a missing or old file.
    std::filesystem::copy_file(folder / keep, folder.parent_path() / keep,
                               std::filesystem::copy_options::overwrite_existing, ec);
    // Leaves without exit handlers or flushing the stdio buffers inherited from the test program,
    // which the parent still owns.
    _exit(result);
  }
  int status = 0;
  // A child ended by a signal gives -2, which keeps a crash apart from -1 for a failed fork or a
  // mount that is not allowed.
  if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -2;
  return WEXITSTATUS(status) == kNotAllowed ? -1 : WEXITSTATUS(status);
}
