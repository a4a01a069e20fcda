// Movies: the movie writer's files read by ffprobe and decoded by ffmpeg,
// what it hands the AVI library (seen by a recording stand-in in front of
// it), its failures, the compressor names, the movie selection dialog
// offscreen, and movie saves of the Acquisition page against the emulated
// interface on 127.0.158.x.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "AviCalls.h"
#include "AviTestSupport.h"
#include "CompressorList.h"
#include "EmuData.h"
#include "MessageBoxStyle.h"
#include "QvAcquisitionPage.h"
#include "QvErrorInfo.h"
#include "QvImageBuffer.h"
#include "QvPixelType.h"
#include "QvMovieSelectionDialog.h"
#include "QvResultCode.h"
#include "QvVideoCompressor.h"
#include "TavrelFixture.h"

namespace {

using namespace tavrel;
using namespace qv::avi;
using namespace qv::ui::testing;
using avitest::TempFolder;
using tavrel::testing::TavrelTest;
namespace fs = std::filesystem;

// Writes small movies through the movie writer and checks them from two sides: the calls that
// reach the AVI library, and the finished file as ffprobe and ffmpeg read it. Frames come from a
// fixed pattern, so a decoded movie can be compared byte for byte. A recording table of calls can
// be placed in front of the library; it notes the arguments in one global record and passes them
// on, unless told to fail writes. Later tests work the selection dialog and then the Acquisition
// page, where the path and codec chosen in the dialog end up in the page's writer.
constexpr uint16_t kWidth = 64;
constexpr uint16_t kHeight = 48;
constexpr const char* kUncompressedItem = "Full Frames (Uncompressed) (DIB )";

// Frame n of 64 x 48 RGB32 pixels, top line first, the fourth byte 0.
std::vector<uint8_t> Frame(int n) {
  std::vector<uint8_t> frame(size_t{kWidth} * kHeight * 4);
  // The i / 256 term shifts the pattern by one for each line of 256 bytes. Without it the lines
  // would be identical, as 256 * 7 is 0 modulo 256, and a movie stored upside down would pass. The
  // n * 40 term keeps the frames apart: byte 4 is 28 in frame 0 and 68 in frame 1.
  for (size_t i = 0; i < frame.size(); ++i) frame[i] = i % 4 == 3 ? 0 : static_cast<uint8_t>(i * 7 + n * 40 + i / 256);
  return frame;
}

// Builds a choice from a four-character handler without opening a compressor, so the handle keeps
// its default and the writer has to find the compressor by itself.
COMPVARS Choice(const char* handler, int32_t quality = 10000) {
  COMPVARS choice;
  choice.cbSize = sizeof choice;
  choice.fccType = ICTYPE_VIDEO;
  choice.fccHandler = FourCCFromText(handler);
  choice.lQ = quality;
  return choice;
}

// What the writer handed the library, and failures the stand-in makes.
struct Seen {
  AVISTREAMINFO info;
  AVICOMPRESSOPTIONS options;
  BITMAPINFOHEADER optionsFormat;
  std::vector<uint8_t> format;
  int writes = 0;
  std::vector<uint8_t> lastSample;
  bool failWrites = false;
};
// The recording lambdas capture nothing, so they reach their record through this global. It lives
// across tests and is reset by Recording.
Seen g_seen;

// Replaces just the calls worth looking at; the rest keep what a new AviCalls holds. Each
// replacement records first and then calls the library, so real files are still written while
// recording.
AviCalls RecordingCalls() {
  AviCalls calls;
  calls.createStream = [](PAVIFILE file, PAVISTREAM* stream, const AVISTREAMINFO* info) {
    g_seen.info = *info;
    return AVIFileCreateStream(file, stream, info);
  };
  calls.makeCompressedStream = [](PAVISTREAM* made, PAVISTREAM source, const AVICOMPRESSOPTIONS* options,
                                  const void* handler) {
    g_seen.options = *options;
    // The options only point at the format, which may be gone once the call returns, so the header
    // is copied. The size check keeps the copy from reading past a shorter format.
    if (options->cbFormat >= sizeof(BITMAPINFOHEADER))
      std::memcpy(&g_seen.optionsFormat, options->lpFormat, sizeof g_seen.optionsFormat);
    return AVIMakeCompressedStream(made, source, options, handler);
  };
  calls.setFormat = [](PAVISTREAM stream, int32_t position, const void* format, int32_t size) {
    // Copies as many bytes as the writer announced, so the length of the format can be checked as
    // well as its content.
    g_seen.format.assign(static_cast<const uint8_t*>(format), static_cast<const uint8_t*>(format) + size);
    return AVIStreamSetFormat(stream, position, format, size);
  };
  calls.write = [](PAVISTREAM stream, int32_t start, int32_t samples, const void* buffer, int32_t bytes,
                   uint32_t flags, int32_t* samplesWritten, int32_t* bytesWritten) {
    ++g_seen.writes;
    g_seen.lastSample.assign(static_cast<const uint8_t*>(buffer), static_cast<const uint8_t*>(buffer) + bytes);
    // The attempt has been counted and its data kept by now, but the library does not see the
    // frame.
    if (g_seen.failWrites) return AVIERR_FILEWRITE;
    return AVIStreamWrite(stream, start, samples, buffer, bytes, flags, samplesWritten, bytesWritten);
  };
  return calls;
}

// The recording stand-in in front of the library for one test.
struct Recording {
  // The record is emptied before the table goes in, so nothing from an earlier test is left.
  // AviCalls gets a pointer to the member, so this object must stay in place until its destructor
  // takes the table out again.
  Recording() : calls(RecordingCalls()) {
    g_seen = Seen{};
    AviCalls::Set(&calls);
  }
  ~Recording() { AviCalls::Set(nullptr); }
  AviCalls calls;
};

// A movie of `frames` frames through the writer; its Open result.
uint32_t WriteMovie(const fs::path& file, const COMPVARS& choice, double rate, int frames = 3) {
  QvVideoCompressor writer;
  writer.SetCompressorChoice(choice);
  writer.m_moviePath = file.string();
  const uint32_t opened = writer.Open(kWidth, kHeight, 4, rate);
  // A refused Open returns its code before any frame is sent; otherwise the caller gets the result
  // of Close.
  if (opened != 0) return opened;
  for (int n = 0; n < frames; ++n) EXPECT_EQ(writer.CompressImage(Frame(n).data()), 0u);
  EXPECT_EQ(writer.FrameIndex(), static_cast<uint32_t>(frames));
  return writer.Close();
}

std::string ErrorText(const QvErrorInterface& object) {
  QvErrorInfo error;
  object.GetErrorInfo(&error);
  return error.Message;
}

// Covers codecs that must give back the exact pixels, and a lossy one of which only the frame
// count is checked. Three frames at 25 frames/s last 3 / 25 = 0.12 s.
TEST(MovieWriter, UncompressedAndLosslessMoviesGiveTheFramesBack) {
  TempFolder folder;
  std::vector<uint8_t> all;
  for (int n = 0; n < 3; ++n) {
    const std::vector<uint8_t> frame = Frame(n);
    all.insert(all.end(), frame.begin(), frame.end());
  }
  const struct {
    const char* handler;
    const char* codec;
  } cases[] = {{"DIB ", "rawvideo"}, {"FFV1", "ffv1"}};
  for (const auto& c : cases) {
    const fs::path file = folder.path / (std::string(c.codec) + ".avi");
    // The stale content is longer than the three frames of 12288 bytes, so remains of it would
    // stay at the end of a file that was not truncated. The temporary stream closes at the end of
    // the statement, before the writer opens the file.
    std::ofstream(file) << std::string(100000, 'z');  // overwritten
    ASSERT_EQ(WriteMovie(file, Choice(c.handler), 25.0), 0u) << c.handler;
    const QJsonObject probe = avitest::Probe(file);
    const QJsonObject stream = avitest::FirstStream(probe);
    EXPECT_EQ(stream["codec_name"].toString(), c.codec);
    EXPECT_EQ(stream["width"].toInt(), kWidth);
    EXPECT_EQ(stream["height"].toInt(), kHeight);
    EXPECT_EQ(stream["r_frame_rate"].toString(), "25/1");
    EXPECT_EQ(stream["nb_read_frames"].toString(), "3");
    EXPECT_DOUBLE_EQ(probe["format"].toObject()["duration"].toString().toDouble(), 0.12) << c.handler;
    // The frames went in top line first; the decoder gives them back so.
    EXPECT_TRUE(avitest::Decode(file, "bgr0") == all) << c.handler;
  }
  const fs::path mjpeg = folder.path / "mjpeg.avi";
  ASSERT_EQ(WriteMovie(mjpeg, Choice("MJPG", 7500), 25.0), 0u);
  EXPECT_EQ(avitest::FirstStream(avitest::Probe(mjpeg))["nb_read_frames"].toString(), "3");
}

TEST(MovieWriter, TheLibraryIsHandedTheStreamTheOptionsAndTheFormat) {
  TempFolder folder;
  Recording recording;
  ASSERT_EQ(WriteMovie(folder.path / "seen.avi", Choice("DIB ", 5000), 25.0), 0u);
  const AVISTREAMINFO& info = g_seen.info;
  EXPECT_EQ(info.fccType, streamtypeVIDEO);
  EXPECT_EQ(FourCCText(info.fccHandler), "DIB ");
  // The rate is passed as a fraction: 25 frames/s become 2500 / 100.
  EXPECT_EQ(info.dwScale, 100u);
  EXPECT_EQ(info.dwRate, 2500u);
  EXPECT_EQ(info.rcFrame.left, 0);
  // Top is 48 and bottom 0, so the frame rectangle is handed over with its vertical edges swapped.
  EXPECT_EQ(info.rcFrame.top, 48);
  EXPECT_EQ(info.rcFrame.right, 64);
  EXPECT_EQ(info.rcFrame.bottom, 0);
  // One uncompressed frame takes 64 * 48 * 4 = 12288 bytes.
  EXPECT_EQ(info.dwSuggestedBufferSize, 12288u);
  EXPECT_EQ(info.dwSampleSize, 12288u);
  EXPECT_EQ(info.dwQuality, 5000u);
  EXPECT_STREQ(info.szName, "Video Stream");
  // Joined by OR, the fields give 0 only if every one of them is 0.
  EXPECT_EQ(info.dwFlags | info.dwCaps | info.wPriority | info.wLanguage | info.dwStart | info.dwLength, 0u);
  const AVICOMPRESSOPTIONS& options = g_seen.options;
  EXPECT_EQ(options.fccType, streamtypeVIDEO);
  EXPECT_EQ(FourCCText(options.fccHandler), "DIB ");
  EXPECT_EQ(options.dwKeyFrameEvery, 15u);
  EXPECT_EQ(options.dwQuality, 5000u);
  EXPECT_EQ(options.dwBytesPerSecond, 0u);
  EXPECT_EQ(options.dwFlags, AVICOMPRESSF_KEYFRAMES);
  EXPECT_EQ(options.cbFormat, 40u);
  EXPECT_EQ(options.lpParms, nullptr);
  EXPECT_EQ(options.dwInterleaveEvery, 0u);
  EXPECT_EQ(g_seen.optionsFormat.biBitCount, 32);
  // The stream format, 40 bytes as a reader of the file takes them.
  ASSERT_EQ(g_seen.format.size(), 40u);
  const uint8_t expected[40] = {40, 0, 0, 0, 64, 0, 0, 0, 48, 0, 0, 0, 1, 0, 32, 0, 0, 0, 0, 0,
                                0, 0x30, 0, 0, 0x10, 0x27, 0, 0, 0x10, 0x27, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(std::memcmp(g_seen.format.data(), expected, 40), 0);
  EXPECT_EQ(g_seen.writes, 3);
}

// Uses lines of 3 bytes, a width that is not a multiple of 4, to show that lines are not padded:
// the image stays 6 bytes and does not grow to 8. The two lines must arrive in reverse order. The
// writer is declared last and so is destroyed first, while the recording calls and the folder
// still exist.
TEST(MovieWriter, LinesArePackedAndTurnedBottomUp) {
  TempFolder folder;
  Recording recording;
  QvVideoCompressor writer;
  writer.SetCompressorChoice(Choice("DIB "));
  writer.m_moviePath = (folder.path / "small.avi").string();
  ASSERT_EQ(writer.Open(3, 2, 1, 25.0), 0u) << ErrorText(writer);
  EXPECT_EQ(writer.ImageSize(), 6u);
  const uint8_t image[6] = {1, 2, 3, 4, 5, 6};
  ASSERT_EQ(writer.CompressImage(image), 0u);
  EXPECT_EQ(g_seen.lastSample, (std::vector<uint8_t>{4, 5, 6, 1, 2, 3}));
  EXPECT_EQ(g_seen.format.size(), 40u);  // no palette for 8 bits either
}

// The rate in hundredths is cut, not rounded: 100.509 gives 10050. Both 0.0 and 0.004 come out as
// 0, for which the writer uses 2500 and says so on stderr. A true 25.0 gives the same number
// without the message.
TEST(MovieWriter, TheRateIsTheFrameRateTimes100TruncatedAndNeverZero) {
  TempFolder folder;
  Recording recording;
  const struct {
    double fps;
    uint32_t rate;
    bool logged;
  } cases[] = {{25.0, 2500, false}, {12.5, 1250, false}, {100.509, 10050, false}, {0.0, 2500, true},
               {0.004, 2500, true}};
  for (const auto& c : cases) {
    // to_string writes six decimals, so 0.0 and 0.004 get different file names.
    const fs::path file = folder.path / ("rate" + std::to_string(c.fps) + ".avi");
    ::testing::internal::CaptureStderr();
    ASSERT_EQ(WriteMovie(file, Choice("DIB "), c.fps, 1), 0u);
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(g_seen.info.dwRate, c.rate) << c.fps;
    EXPECT_EQ(g_seen.info.dwScale, 100u);
    // Compares whether the message was found with whether it is expected, so an unwanted message
    // fails as well as a missing one.
    EXPECT_EQ(log.find("written at 25 frames/s") != std::string::npos, c.logged) << log;
    if (c.fps == 0.0) {
      EXPECT_EQ(avitest::FirstStream(avitest::Probe(file))["r_frame_rate"].toString(), "25/1");
    }
  }
}

// Takes one writer through a series of failures and shows that it stays usable after them. Several
// failures share the result 33, so the stored message is what tells them apart.
TEST(MovieWriter, FailuresAreStoredAndAFailedOpenLeavesNothingOpen) {
  TempFolder folder;
  QvVideoCompressor writer;
  writer.SetCompressorChoice(Choice("DIB "));
  writer.m_moviePath = (folder.path / "missing" / "x.avi").string();
  EXPECT_EQ(writer.Open(kWidth, kHeight, 4, 25.0), 6u);
  EXPECT_EQ(ErrorText(writer), "Cannot open movie file for writing!");
  EXPECT_FALSE(writer.IsOpen());

  // The compressor refuses 16-bit frames: no file is made; 32 bits then work.
  COMPVARS mjpeg = Choice("MJPG");
  // This choice brings a compressor handle that is already open, unlike those made by Choice
  // alone.
  mjpeg.hic = ICOpen(ICTYPE_VIDEO, mjpeg.fccHandler, ICMODE_COMPRESS);
  ASSERT_NE(mjpeg.hic, nullptr);
  writer.SetCompressorChoice(mjpeg);
  const fs::path file = folder.path / "m.avi";
  writer.m_moviePath = file.string();
  EXPECT_EQ(writer.Open(kWidth, kHeight, 2, 25.0), 33u);
  EXPECT_EQ(ErrorText(writer), "Image format not accepted by compressor!");
  // The format is refused before the movie file is created, so no empty file is left behind.
  EXPECT_FALSE(fs::exists(file));
  // The same choice is used again without being set anew: a refused Open must leave the compressor
  // usable.
  ASSERT_EQ(writer.Open(kWidth, kHeight, 4, 25.0), 0u);
  EXPECT_TRUE(writer.IsOpen());

  // A write the library refuses: the error, and the index stays.
  {
    // The recording calls go in while the movie is already open and are gone again before Close.
    // Failing a write this way works only if the writer looks up the calls for each frame.
    Recording recording;
    EXPECT_EQ(writer.CompressImage(Frame(0).data()), 0u);
    g_seen.failWrites = true;
    EXPECT_EQ(writer.CompressImage(Frame(1).data()), 33u);
    EXPECT_EQ(ErrorText(writer), "Cannot compress image!");
    // The index moves on only after a successful write, so the frame can be sent again at the same
    // position.
    EXPECT_EQ(writer.FrameIndex(), 1u);
    g_seen.failWrites = false;
    EXPECT_EQ(writer.CompressImage(Frame(1).data()), 0u);
    EXPECT_EQ(writer.FrameIndex(), 2u);
  }
  EXPECT_EQ(writer.Close(), 0u);
  // Two of the three attempts succeeded, and the file holds exactly those frames.
  EXPECT_EQ(avitest::FirstStream(avitest::Probe(file))["nb_read_frames"].toString(), "2");
  // A handler the library does not list.
  writer.SetCompressorChoice(Choice("ZZZZ"));
  EXPECT_EQ(writer.Open(kWidth, kHeight, 4, 25.0), 33u);
  EXPECT_EQ(ErrorText(writer), "Cannot find a suitable compressor!");
}

// The name starts as "kept" to separate two outcomes: an empty choice succeeds and clears it,
// while an unknown handler fails with 33 and leaves it alone.
TEST(MovieWriter, CompressorNames) {
  const struct {
    COMPVARS choice;
    uint32_t result;
    std::string name;
  } cases[] = {
      {COMPVARS{}, 0, ""},
      {Choice("DIB "), 0, "Full Frames (Uncompressed)"},
      {Choice("MJPG"), 0, FindCompressor(FourCCFromText("MJPG"))->description},
      {Choice("ZZZZ"), 33, "kept"},
  };
  for (const auto& c : cases) {
    std::string name = "kept";
    QvErrorInfo error;
    EXPECT_EQ(QvVideoCompressor::GetCompressorName(c.choice, name, &error), c.result);
    EXPECT_EQ(name, c.name);
    if (c.result != 0) {
      EXPECT_STREQ(error.Message, "Cannot open the video compressor!");
    }
  }
  COMPVARS typeless = Choice("DIB ");
  // Without a type the choice counts as empty even though the handler is a known one. The call
  // also shows that the error argument may be left out.
  typeless.fccType = 0;
  std::string name = "x";
  EXPECT_EQ(QvVideoCompressor::GetCompressorName(typeless, name), 0u);
  EXPECT_EQ(name, "");
}

class MovieDialog : public UiTest {};

// Moves through the ways of being incomplete: nothing, a path alone, both, then a codec alone. OK
// follows the current content of both fields, so clearing the path disables it again. The controls
// go by number: 1097 is the path, 1098 the codec name, 1099 browses and 1100 opens the compressor
// window.
TEST_F(MovieDialog, OkWantsAPathAndACodec) {
  QvMovieSelectionDialog dialog;
  dialog.show();
  QWidget* form = &dialog;
  QPushButton* ok = FindAs<QPushButton>(form, QStringLiteral("1"));
  EXPECT_EQ(Text(form, QStringLiteral("1098")), QString());
  EXPECT_FALSE(ok->isEnabled());
  ASSERT_TRUE(SetText(form, QStringLiteral("1097"), QStringLiteral("/tmp/x.avi")));
  EXPECT_FALSE(ok->isEnabled());
  // Cancelling the compressor window changes nothing.
  OnModal(QStringLiteral("CompressorChoiceDialog"), [](QDialog& choice) { Press(&choice, QStringLiteral("cmdCancel")); });
  ASSERT_TRUE(Press(form, QStringLiteral("1100")));
  EXPECT_EQ(Text(form, QStringLiteral("1098")), QString());
  // The choice behind the dialog must stay empty too, not only the text shown for it.
  EXPECT_EQ(dialog.CompressorChoice().fccHandler, 0u);
  OnModal(QStringLiteral("CompressorChoiceDialog"), [](QDialog& choice) {
    EXPECT_TRUE(Select(&choice, QStringLiteral("lstCompressor"), QString::fromLatin1(kUncompressedItem)));
    Press(&choice, QStringLiteral("cmdOK"));
  });
  ASSERT_TRUE(Press(form, QStringLiteral("1100")));
  EXPECT_EQ(Text(form, QStringLiteral("1098")), QStringLiteral("Full Frames (Uncompressed)"));
  // A confirmed choice carries an open compressor handle besides its name.
  EXPECT_NE(dialog.CompressorChoice().hic, nullptr);
  EXPECT_TRUE(ok->isEnabled());
  ASSERT_TRUE(SetText(form, QStringLiteral("1097"), QString()));
  EXPECT_FALSE(ok->isEnabled());
  // The browse button: an open dialog for AVI files.
  ui.ExpectOpenFile({true, QStringLiteral("/tmp/chosen.avi"), 1});
  ASSERT_TRUE(Press(form, QStringLiteral("1099")));
  ASSERT_EQ(ui.FileRequests().size(), 1u);
  const auto& request = ui.FileRequests()[0];
  EXPECT_FALSE(request.save);
  EXPECT_EQ(request.request.defaultExtension, QStringLiteral("avi"));
  // The filter alternates descriptions and patterns separated by bars, and a double bar closes the
  // list.
  EXPECT_EQ(request.request.filter, QStringLiteral("Movie files (*.avi)|*.avi|All Files (*.*)|*.*||"));
  // The path field was cleared above, so the file dialog starts without a name.
  EXPECT_EQ(request.request.fileName, QString());
  EXPECT_EQ(Text(form, QStringLiteral("1097")), QStringLiteral("/tmp/chosen.avi"));
  EXPECT_TRUE(ok->isEnabled());
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Save movie to..."));
  EXPECT_FALSE(Screenshot(&dialog, QStringLiteral("QvMovieSelectionDialog")).isEmpty());
}

struct MovieSave : TavrelTest {
  void Connect(const char* address) { ShowAcquisition(address, 256, 64); }
  QvAcquisitionPage& Page() const { return *app->GetPages().acquisition; }
  QWidget* Form() const { return app->GetPages().acquisition; }
  bool MovieChecked() const { return FindAs<QRadioButton>(Form(), QStringLiteral("1097"))->isChecked(); }
  // The movie properties confirmed with `path` and uncompressed frames.
  void ChooseMovie(const QString& path) {
    // The handlers are nested as the windows are: the compressor window opens while the movie
    // dialog is still running, so its handler is set inside the outer one, just before 1100 is
    // pressed. The path and codec come before OK, which is disabled until both are there.
    OnModal(QStringLiteral("QvMovieSelectionDialog"), [this, path](QDialog& dialog) {
      SetText(&dialog, QStringLiteral("1097"), path);
      OnModal(QStringLiteral("CompressorChoiceDialog"), [](QDialog& choice) {
        Select(&choice, QStringLiteral("lstCompressor"), QString::fromLatin1(kUncompressedItem));
        Press(&choice, QStringLiteral("cmdOK"));
      });
      Press(&dialog, QStringLiteral("1100"));
      Press(&dialog, QStringLiteral("1"));
    });
    Press(Form(), QStringLiteral("1100"));
  }
};

TEST_F(MovieSave, CancelledMoviePropertiesLeaveMovieUncheckedAndNoWriter) {
  Connect("127.0.158.1");
  OnModal(QStringLiteral("QvMovieSelectionDialog"), [](QDialog& dialog) { Press(&dialog, QStringLiteral("2")); });
  // Choosing "Movie" for the first time opens the properties. Cancelling them must undo the check
  // that the click made.
  Press(Form(), QStringLiteral("1097"));
  EXPECT_FALSE(MovieChecked());
  EXPECT_EQ(Page().MovieWriter(), nullptr);
  // Without a writer a movie save has no location.
  ExpectBox(QStringLiteral("You must select a valid location for the sequence!"), qv::ui::MessageBoxStyle::IDOK);
  // setChecked does not emit clicked(), so "Movie" is checked here without opening the properties.
  // That reaches the state in which a movie is wanted but no writer exists.
  FindAs<QRadioButton>(Form(), QStringLiteral("1097"))->setChecked(true);
  Press(Form(), QStringLiteral("1035"));
}

// A movie's width and height are 16-bit: an image buffer of 65536 pixels
// in either direction is refused before the writer opens, reported as the
// writer's failures are, and no file is made.
TEST_F(MovieSave, AnImageWiderOrHigherThan65535IsRefusedBeforeTheWriterOpens) {
  Connect("127.0.158.3");
  const fs::path file = File("large.avi");
  ChooseMovie(QString::fromStdString(file.string()));
  ASSERT_NE(Page().MovieWriter(), nullptr);
  QvImageBuffer& buffer = app->GetImageBuffer(QvChannel(0, ""));
  const uint32_t type = buffer.GetFormat().GetTypeID();
  // Puts 65536 in one direction at a time. Cut to 16 bits it would become 0, so the test has to be
  // made on the wider value.
  for (const auto& [x, y] : {std::pair{65536u, 1u}, std::pair{1u, 65536u}}) {
    SCOPED_TRACE(std::to_string(x) + " x " + std::to_string(y));
    ASSERT_EQ(buffer.SetCapacity(x, y, type), 0u);
    ExpectBox(QStringLiteral("Image size too large for a movie!"), qv::ui::MessageBoxStyle::IDOK);
    Press(Form(), QStringLiteral("1035"));
    EXPECT_EQ(ui.Boxes().back().title, QStringLiteral("Cannot start Video Compressor!"));
    QvErrorInfo error;
    // The reason must be stored in the writer as well, although its Open was not called.
    Page().MovieWriter()->GetErrorInfo(&error);
    EXPECT_EQ(error.ResultCode, QV_RESULT_INVALID_ARGUMENT);
    EXPECT_FALSE(Page().MovieWriter()->IsOpen());
    EXPECT_FALSE(fs::exists(file));
  }
}

// Follows a movie from the properties to the decoded file. The count, path and codec are set
// first, then images are started and the save is pressed, and finally the decoded pixels are
// matched against the emulator's pattern.
TEST_F(MovieSave, TheGrabbedFramesBecomeTheMovie) {
  Connect("127.0.158.2");
  const fs::path file = File("saved.avi");
  // The properties check "Movie" and leave the count typed before them.
  ASSERT_TRUE(SetText(Form(), QStringLiteral("1033"), QStringLiteral("3")));
  ChooseMovie(QString::fromStdString(file.string()));
  ASSERT_NE(Page().MovieWriter(), nullptr);
  EXPECT_EQ(FourCCText(Page().MovieWriter()->CompressorChoice().fccHandler), "DIB ");
  EXPECT_TRUE(MovieChecked());
  // With the writer, "Movie" asks nothing more.
  Press(Form(), QStringLiteral("1097"));
  // The properties show the writer's path and codec; a compressor chosen in
  // them and then cancelled leaves the writer's choice, handle and all.
  OnModal(QStringLiteral("QvMovieSelectionDialog"), [&](QDialog& dialog) {
    EXPECT_EQ(Text(&dialog, QStringLiteral("1097")), QString::fromStdString(file.string()));
    EXPECT_EQ(Text(&dialog, QStringLiteral("1098")), QStringLiteral("Full Frames (Uncompressed)"));
    OnModal(QStringLiteral("CompressorChoiceDialog"), [](QDialog& choice) {
      // Another codec is confirmed in the inner window but the outer dialog is then cancelled, so
      // the dialog has to work on a choice of its own and hand it over on OK.
      Select(&choice, QStringLiteral("lstCompressor"), QStringLiteral("MJPEG (Motion JPEG) (MJPG)"));
      Press(&choice, QStringLiteral("cmdOK"));
    });
    Press(&dialog, QStringLiteral("1100"));
    Press(&dialog, QStringLiteral("2"));
  });
  Press(Form(), QStringLiteral("1100"));
  EXPECT_EQ(FourCCText(Page().MovieWriter()->CompressorChoice().fccHandler), "DIB ");
  Press(Form(), QStringLiteral("1059"));
  Press(Form(), QStringLiteral("1036"));
  // The save needs a running stream; more than 3 images sent shows that the emulator is
  // delivering.
  ASSERT_TRUE(WaitUntil([&] { return channel->Stats().imagesSent > 3; }));
  EXPECT_EQ(Text(Form(), QStringLiteral("1033")), QStringLiteral("3"));
  Press(Form(), QStringLiteral("1035"));
  EXPECT_TRUE(ui.Boxes().empty());
  // The writer is already closed when Press returns, so the file is complete and can be read
  // straight away.
  EXPECT_FALSE(Page().MovieWriter()->IsOpen());
  const QJsonObject stream = avitest::FirstStream(avitest::Probe(file));
  EXPECT_EQ(stream["width"].toInt(), 256);
  EXPECT_EQ(stream["height"].toInt(), 64);
  ASSERT_EQ(stream["nb_read_frames"].toString(), "3");
  // Each frame is an emulator image, grey in all three colours.
  const std::vector<uint8_t> decoded = avitest::Decode(file, "bgr0");
  // The loops below index into this data, so a short result has to stop the test first.
  ASSERT_EQ(decoded.size(), 3u * 256 * 64 * 4);
  for (int n = 0; n < 3; ++n) {
    const uint8_t* frame = decoded.data() + size_t{256} * 64 * 4 * n;
    // Which emulator images were caught is not known beforehand, so the pattern number is looked
    // up from the frame's first byte. The search ends at 256 if no pattern matches.
    uint32_t id = 0;
    while (id < 256 && nvi::EmuDataChannel::PatternByte(id, 0) != frame[0]) ++id;
    // Looks at a sample of the 16384 pixels. The step 97 shares no factor with the width of 256,
    // so the samples wander across the columns instead of staying in a few.
    for (uint32_t i = 0; i < 256 * 64; i += 97) {
      const uint8_t grey = nvi::EmuDataChannel::PatternByte(id, i);
      ASSERT_EQ(frame[4 * i], grey) << n << " " << i;
      ASSERT_EQ(frame[4 * i + 1], grey);
      ASSERT_EQ(frame[4 * i + 2], grey);
    }
  }
  // A movie file that cannot be made: the writer's message.
  Page().MovieWriter()->m_moviePath = File("missing/x.avi").string();
  // The writer's own message becomes the text of the box, while the title is the same as for the
  // size refusal.
  ExpectBox(QStringLiteral("Cannot open movie file for writing!"), qv::ui::MessageBoxStyle::IDOK);
  Press(Form(), QStringLiteral("1035"));
  EXPECT_EQ(ui.Boxes().back().title, QStringLiteral("Cannot start Video Compressor!"));
  Press(Form(), QStringLiteral("1037"));
}

}  // namespace
