// The Diagnostic page offscreen: the entry check, Start and Stop, the
// refreshed fields, the report and the two list dialogs, against the
// emulated interface on 127.0.154.x.

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTableWidget>
#include <atomic>
#include <chrono>
#include <fstream>

#include "DiagnosticThread.h"
#include "EmuData.h"
#include "MessageBoxStyle.h"
#include "QvCameraInterface.h"
#include "QvDiagnosticPage.h"
#include "QvGrabber.h"
#include "QvImageBuffer.h"
#include "TavrelFixture.h"

namespace {

using namespace tavrel;
using namespace qv::ui::testing;
using qv::ui::MessageBoxStyle;
using tavrel::testing::TavrelTest;

constexpr const char* kCameraType = "Standard CameraLink Camera";
constexpr const char* kSetUpFirst = "Please set-up the buffer by testing the acquisition first!";

struct Diagnostic : TavrelTest {
  // Connected, a 256 x 64 camera, the buffer of channel 0 set up by a visit
  // of the Acquisition page.
  void Connect(const char* address, uint32_t timeouts = 0) {
    StartEmulator(address);
    channel->SetRate(256 * 64 * 100.0);
    Start({"--diag"});
    AddEntry("Bench", address, kCameraType);
    if (timeouts != 0) {
      app->m_config.SetFirstPacketTimeOut(timeouts);
      app->m_config.SetPacketTimeOut(timeouts);
      app->m_config.SetRequestTimeOut(timeouts);
    }
    Show();
    ASSERT_NE(app->m_camera, nullptr);
    ASSERT_EQ(app->m_camera->SetSizeX(256), 0u);
    ASSERT_EQ(app->m_camera->SetSizeY(64), 0u);
    ASSERT_EQ(app->m_camera->UpdateToCamera(false), 0u);
    ASSERT_TRUE(app->m_sheet.SetActivePage(1));
  }
  QvDiagnosticPage& Page() const { return *app->GetPages().diagnostic; }
  QWidget* Form() const { return app->GetPages().diagnostic; }
  // Whether the emulated interface may send (its image source holds the
  // images back under their ids until then).
  std::atomic<bool> armed{false};
  uint32_t Processed() const {
    DiagnosticThread* run = Page().Run();
    run->StatisticsGate().Enter();
    const uint32_t n = run->Statistics().Good()[0] + run->Statistics().Bad()[0];
    run->StatisticsGate().Leave();
    return n;
  }
};


TEST_F(Diagnostic, TheFirstVisitWithoutABufferMakesOneAndReturnsToTheFirstPage) {
  StartEmulator("127.0.154.1");
  Start({"/diag"});
  AddEntry("Bench", "127.0.154.1", kCameraType);
  Show();
  EXPECT_TRUE(app->m_imageBuffers.empty());
  ExpectBox(QString::fromLatin1(kSetUpFirst), MessageBoxStyle::IDOK);
  EXPECT_FALSE(app->m_sheet.SetActivePage(2));
  EXPECT_EQ(app->m_sheet.ActiveIndex(), 0);
  ASSERT_EQ(app->m_imageBuffers.count(0), 1u);
  EXPECT_EQ(app->m_imageBuffers[0]->GetCapacity(), 1u);
  ASSERT_EQ(ui.Boxes().size(), 1u);
  EXPECT_EQ(ui.Boxes()[0].title, QStringLiteral("Camera Interface Application"));
}

TEST_F(Diagnostic, ADisplayingSubDisplayOrAStartedChannelRefusesThePage) {
  Connect("127.0.154.2");
  const QvChannel zero(0, "");
  ASSERT_EQ(app->m_grabber->StartGrabbing(zero, app->GetImageBuffer(zero)), 0u);
  ExpectBox(QStringLiteral("You must stop any display or acquisition before using the diagnotic tool!"),
            MessageBoxStyle::IDOK);
  EXPECT_FALSE(app->m_sheet.SetActivePage(2));
  EXPECT_EQ(app->m_sheet.ActiveIndex(), 0);
  app->m_grabber->StopGrabbing(zero);
  ASSERT_TRUE(app->m_sheet.SetActivePage(1));
  ASSERT_EQ(app->m_display.Open(nullptr, QvDisplayEx::DEFAULT_POSITION, QvDisplayEx::DEFAULT_POSITION,
                                QvDisplayEx::DEFAULT_SIZE, QvDisplayEx::DEFAULT_SIZE, 1, 1, false),
            0u);
  ASSERT_EQ(app->m_display.StartDisplaying(app->GetImageBuffer(zero), 0, 0), 0u);
  ExpectBox(QStringLiteral("You must stop any display or acquisition before using the diagnotic tool!"),
            MessageBoxStyle::IDOK);
  EXPECT_FALSE(app->m_sheet.SetActivePage(2));
  app->m_display.StopDisplaying(0);
  ASSERT_TRUE(app->m_sheet.SetActivePage(1));
  EXPECT_TRUE(app->m_sheet.SetActivePage(2));
}

TEST_F(Diagnostic, ARunCountsGoodAndBadImagesTheirErrorsAndTheMissedIds) {
  Connect("127.0.154.3");
  ASSERT_TRUE(app->m_sheet.SetActivePage(2));
  EXPECT_FALSE(FindAs<QWidget>(Form(), "1137")->isEnabled());
  EXPECT_FALSE(FindAs<QWidget>(Form(), "1146")->isEnabled());
  EXPECT_FALSE(FindAs<QWidget>(Form(), "1176")->isEnabled());
  // Ids 0 to 99: 40 to 42 withheld, image 60 with the trailer status bits 0
  // and 4, image 70 with a bad trailer marker, then silence.
  channel->SetNextImageId(0);
  channel->WithholdImages(40, 3);
  // (the trailer is in the last packet, whichever it is)
  for (uint32_t packet = 0; packet < 16; ++packet) {
    channel->AddFault({60, packet, nvi::EmuPacketFault::TRAILER_STATUS, 0x11});
    channel->AddFault({70, packet, nvi::EmuPacketFault::BAD_TRAILER});
  }
  // A run sends the continuous word as it starts, then its first grab
  // discards the channel's pending data and arms the channel with its own
  // word: packets the interface sent between the two are flushed, and the
  // first image is lost whenever the run's thread waits between them (a busy
  // machine). The interface begins image 0 only once the grab's word came,
  // so that every image counted below is one the host was ready for.
  const size_t wordsBefore = channel->ControlWords().size();
  channel->SetImageSource([this](uint32_t id, uint8_t* data, uint32_t size) {
    if (!armed.load()) return false;
    nvi::EmuDataChannel::FillPattern(id, data, size);
    return true;
  });
  Press(Form(), QStringLiteral("1136"));
  ASSERT_NE(Page().Run(), nullptr);
  ASSERT_TRUE(channel->WaitForControlWords(wordsBefore + 2, 60000));
  armed = true;
  EXPECT_EQ(Text(Form(), "1136"), QStringLiteral("Stop"));
  EXPECT_EQ(Page().Run()->BufferCount(), DiagnosticBufferCount(1, 256 * 64) + 4);
  // (the waits' limits guard against a hang only)
  ASSERT_TRUE(channel->WaitForImages(45, 60000));
  channel->WithholdImages(100, 1000000);
  ASSERT_TRUE(WaitUntil([&] { return Processed() >= 97; }, 60000)) << Processed();
  ASSERT_TRUE(WaitUntil([&] { return Text(Form(), "1140") == QStringLiteral("95"); }, 60000))
      << Text(Form(), "1140").toStdString() << " good of " << Processed() << ", errors:" << [&] {
           std::string all;
           for (const auto& [code, count] : Page().Run()->Statistics().Errors())
             all += " " + std::to_string(code) + " x" + std::to_string(count);
           return all;
         }();
  EXPECT_EQ(Text(Form(), "1162"), QStringLiteral("2"));
  EXPECT_EQ(Text(Form(), "1163"), QStringLiteral("1")) << "frame overrun";
  EXPECT_EQ(Text(Form(), "1167"), QStringLiteral("1")) << "full line missing";
  EXPECT_EQ(Text(Form(), "1174"), QStringLiteral("2"));
  EXPECT_EQ(Text(Form(), "1175"), QStringLiteral("3"));
  EXPECT_FALSE(Screenshot(&app->m_sheet, QStringLiteral("tavrel_diagnostic_running")).isEmpty());

  OnModal(QStringLiteral("QvDiagnosticInfoDlg"), [](QDialog& d) {
    auto* list = FindAs<QTableWidget>(&d, QStringLiteral("1147"));
    EXPECT_EQ(list->horizontalHeaderItem(0)->text(), QStringLiteral("Error type"));
    EXPECT_EQ(list->horizontalHeaderItem(1)->text(), QStringLiteral("Count"));
    EXPECT_EQ(list->columnWidth(0), 250);
    EXPECT_EQ(list->columnWidth(1), 75);
    EXPECT_EQ(list->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_TRUE(list->showGrid());
    ASSERT_EQ(list->rowCount(), 2);
    EXPECT_EQ(list->item(0, 0)->text(), QStringLiteral("QV_RESULT_IMAGE_ERROR"));
    EXPECT_EQ(list->item(0, 1)->text(), QStringLiteral("1"));
    EXPECT_EQ(list->item(1, 0)->text(), QStringLiteral("QV_RESULT_CORRUPTED_IMAGE"));
    EXPECT_EQ(list->item(1, 1)->text(), QStringLiteral("1"));
    EXPECT_FALSE(Screenshot(&d, QStringLiteral("tavrel_diagnostic_errors")).isEmpty());
    Press(&d, QStringLiteral("1"));
  });
  Press(Form(), QStringLiteral("1146"));
  OnModal(QStringLiteral("QvDiagnosticInfoDlg"), [](QDialog& d) {
    auto* list = FindAs<QTableWidget>(&d, QStringLiteral("1147"));
    EXPECT_EQ(list->horizontalHeaderItem(0)->text(), QStringLiteral("Missed Image ID"));
    EXPECT_EQ(list->columnWidth(0), 100);
    ASSERT_EQ(list->rowCount(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(list->item(i, 0)->text(), QString::number(40 + i));
    EXPECT_FALSE(Screenshot(&d, QStringLiteral("tavrel_diagnostic_missed")).isEmpty());
    Press(&d, QStringLiteral("1"));
  });
  Press(Form(), QStringLiteral("1176"));

  // The report, as the run's statistics write it.
  ui.ExpectSaveFile({true, QString::fromStdString(File("report.txt").string()), 1});
  Press(Form(), QStringLiteral("1137"));
  ASSERT_EQ(ui.FileRequests().size(), 1u);
  const qv::ui::FileDialogRequest& request = ui.FileRequests()[0].request;
  EXPECT_EQ(request.defaultExtension, QStringLiteral("txt"));
  EXPECT_EQ(request.filter, QStringLiteral("Text Files (*.txt)|*.txt|All files (*.*)|*.*||"));
  EXPECT_EQ(request.flags, qv::ui::FileDialogRequest::HIDE_READ_ONLY | qv::ui::FileDialogRequest::OVERWRITE_PROMPT);
  std::ifstream in(File("report.txt"));
  const std::string report((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(report.rfind("Good images: 95\n", 0), 0u) << report;
  EXPECT_NE(report.find("Encountered errors:\n\tQV_RESULT_IMAGE_ERROR: 1\n\tQV_RESULT_CORRUPTED_IMAGE: 1\n"),
            std::string::npos);
  EXPECT_NE(report.find("Missed Image IDs:\n\t40\n\t41\n\t42\n"), std::string::npos);
  ui.ExpectSaveFile({true, QString::fromStdString(File("no/such/folder/report.txt").string()), 1});
  ExpectBox(QStringLiteral("Could not create file!"), MessageBoxStyle::IDOK);
  Press(Form(), QStringLiteral("1137"));

  // Stop with the grabs in flight on the silent channel: they have no time
  // limit (the first packet's is 0), so the stop that returns has aborted
  // them rather than waited for them.
  uint32_t firstPacket = 1;
  app->m_config.GetFirstPacketTimeOut(&firstPacket);
  ASSERT_EQ(firstPacket, 0u);
  const auto before = std::chrono::steady_clock::now();
  Press(Form(), QStringLiteral("1136"));
  EXPECT_EQ(Page().Run(), nullptr);
  EXPECT_EQ(Text(Form(), "1136"), QStringLiteral("Start"));
  const auto log = channel->ControlWordLog();
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back().word, 0u) << "the stop word";
  EXPECT_GE(log.back().arrived - before, std::chrono::milliseconds(950)) << "after the pause";
  // The fields keep their values; the three buttons are disabled.
  EXPECT_EQ(Text(Form(), "1140"), QStringLiteral("95"));
  for (const char* name : {"1137", "1146", "1176"}) EXPECT_FALSE(FindAs<QWidget>(Form(), name)->isEnabled()) << name;
}

// The processing thread held up until the buffers run out: once it goes on,
// it processes every buffer queued for it, and the run goes on grabbing.
TEST_F(Diagnostic, EveryCompletedBufferIsProcessedAfterTheProcessingFellBehind) {
  // Grabs on the silent channel do not time out during the test.
  Connect("127.0.154.5", 60000);
  ASSERT_TRUE(app->m_sheet.SetActivePage(2));
  Press(Form(), QStringLiteral("1136"));
  ASSERT_TRUE(WaitUntil([&] { return Processed() >= 1; }, 5000));
  DiagnosticThread& run = *Page().Run();
  run.StatisticsGate().Enter();
  // Every buffer completes meanwhile: the stream is far faster than needed.
  const uint64_t sent = channel->Stats().imagesSent;
  ASSERT_TRUE(channel->WaitForImages(sent + run.BufferCount() + 8, 10000));
  channel->SetSilent(true);
  // One buffer held by the processing thread, the grabs of the slots pending:
  // every other buffer is handed over for processing.
  EXPECT_TRUE(WaitUntil(
      [&] { return run.WaitingForProcessing() >= run.BufferCount() - 1 - DiagnosticThread::kGrabSlots; }, 10000))
      << run.WaitingForProcessing() << " handed over: the buffers did not run out";
  run.StatisticsGate().Leave();
  EXPECT_TRUE(WaitUntil([&] { return run.WaitingForProcessing() == 0; }, 5000))
      << run.WaitingForProcessing() << " left unprocessed";

  Press(Form(), QStringLiteral("1136"));
}

TEST_F(Diagnostic, StartThenStopAtOnceAndLeavingThePageStopsARun) {
  Connect("127.0.154.4");
  ASSERT_TRUE(app->m_sheet.SetActivePage(2));
  Press(Form(), QStringLiteral("1136"));
  EXPECT_TRUE(FindAs<QWidget>(Form(), "1137")->isEnabled());
  Press(Form(), QStringLiteral("1136"));
  for (const char* name : {"1137", "1146", "1176"}) EXPECT_FALSE(FindAs<QWidget>(Form(), name)->isEnabled()) << name;
  Press(Form(), QStringLiteral("1136"));
  ASSERT_NE(Page().Run(), nullptr);
  ASSERT_TRUE(app->m_sheet.SetActivePage(1));
  EXPECT_EQ(Page().Run(), nullptr);
  EXPECT_EQ(Text(Form(), "1136"), QStringLiteral("Start"));
}

}  // namespace
