#include "FrameSaving.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QProgressBar>
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "MessageBoxStyle.h"
#include "QvDisplayEx.h"
#include "QvErrorInfo.h"
#include "QvGrayscale8.h"
#include "QvImageBuffer.h"
#include "QvPerfMonitor.h"
#include "QvPixelConverter.h"
#include "QvPixelType.h"
#include "QvRGB32.h"
#include "QvRGBFilter.h"
#include "QvResultCode.h"
#include "QvVideoCompressor.h"
#include "SaveOutcome.h"
#include "SavingThread.h"
#include "UiServices.h"

namespace tavrel {

namespace {

// The largest width and height of a movie, and the message of a larger
// image.
constexpr unsigned kMaxMovieSide = 65535;
constexpr const char* kMovieSizeRefused = "Image size too large for a movie!";

void SaveBox(QWidget* owner, const QString& text, const char* caption) {
  qv::ui::Ui().MessageBox(owner, text, QString::fromLatin1(caption),
                          qv::ui::MessageBoxStyle::MB_OK | qv::ui::MessageBoxStyle::MB_ICONEXCLAMATION);
}

// The words of a save's end: only a short save speaks, with the system's
// description of its first failure.
qv::ui::SaveOutcome::Words ShortSaveWords() {
  qv::ui::SaveOutcome::Words words;
  words.counted = "%1 of %2 images saved: %3";
  words.why[qv::ui::SaveOutcome::SHORT_NOT_WRITTEN] = "the images could not be written";
  words.why[qv::ui::SaveOutcome::SHORT_STOPPED] = "the save was stopped";
  return words;
}

// Notes an Escape key press anywhere in the program while a save runs.
class EscapeWatch : public QObject {
 public:
  EscapeWatch() { qApp->installEventFilter(this); }
  ~EscapeWatch() override { qApp->removeEventFilter(this); }
  bool Pressed() const { return pressed_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // During a save Escape ends the save and nothing else (the main window
    // would take it for Exit).
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
      pressed_ = true;
      return true;
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  bool pressed_ = false;
};

// Grey images are saved as 8-bit grey (but in a movie), others as RGB32.
std::unique_ptr<QvPixelType> Destination(const QvImageBuffer& buffer, int format) {
  if ((buffer.GetFormat().GetTypeID() & PIXEL_TYPE_FAMILY_GRAYSCALE) != 0 && format != SaveJob::MOVIE) {
    return std::make_unique<QvGrayscale8>(false);
  }
  return std::make_unique<QvRGB32>();
}

}  // namespace

FrameSaving::FrameSaving(QWidget* owner, QvImageBuffer& buffer, QvDisplayEx& display, uint16_t channel,
                         QvPerfMonitor& monitor, QProgressBar* progress)
    : m_owner(owner), m_buffer(buffer), m_display(display), m_channel(channel), m_monitor(monitor), m_progress(progress) {}

FrameSaving::~FrameSaving() = default;

void FrameSaving::Run(const FrameSaveRequest& request, const FrameSaveSteps& steps) {
  const int format = request.format;
  QvImageBuffer& buffer = m_buffer;
  // The destination type lives as long as the save.
  const std::unique_ptr<QvPixelType> destination = Destination(buffer, format);
  const QvPixelConverter* converter =
      buffer.GetFormat().HasConverterTo(*destination) ? &buffer.GetFormat().GetConverterTo(*destination) : nullptr;
  if (converter == nullptr && (format == SaveJob::BITMAP || format == SaveJob::MOVIE)) {
    SaveBox(m_owner, QStringLiteral("Grabbed images cannot be converted to bitmap format!"), "Error!");
    return;
  }
  const std::string& folder = request.folder;
  std::FILE* idFile = nullptr;
  // An empty folder is no location for the id file either.
  const bool located =
      format == SaveJob::MOVIE ? request.movie != nullptr && !request.movie->m_moviePath.empty() : !folder.empty();
  if (!located) {
    SaveBox(m_owner, QStringLiteral("You must select a valid location for the sequence!"),
            "Invalid sequence location!");
    return;
  }
  QvVideoCompressor* const movie = format == SaveJob::MOVIE ? request.movie : nullptr;
  // The movie's width and height are 16-bit: a larger image is refused, not
  // written at a cut size.
  const bool movieSized = buffer.GetSizeX() <= kMaxMovieSide && buffer.GetSizeY() <= kMaxMovieSide;
  if (movie != nullptr &&
      (movieSized ? movie->Open(static_cast<uint16_t>(buffer.GetSizeX()), static_cast<uint16_t>(buffer.GetSizeY()),
                                4, m_monitor.GetFrameRate())
                  : movie->SetErrorInfo(kMovieSizeRefused, QV_RESULT_INVALID_ARGUMENT, __FILE__, __LINE__, 0)) !=
          0) {
    QvErrorInfo error;
    movie->GetErrorInfo(&error);
    SaveBox(m_owner, QString::fromLocal8Bit(error.Message), "Cannot start Video Compressor!");
    return;
  }
  if (format == SaveJob::IDS) {
    // Binary: the lines carry their own CR LF.
    idFile = std::fopen((folder + "/ids.txt").c_str(), "wb");
    if (idFile == nullptr) {
      SaveBox(m_owner, QStringLiteral("Cannot create id file!"), "File Error!");
      return;
    }
  }
  const uint32_t queueSize = buffer.GetQueueSize();
  const bool displaying = m_display.IsOpened() && m_display.IsDisplaying(m_channel);
  if (displaying) m_display.StopDisplaying(m_channel);
  buffer.SetQueueSize(std::min<uint32_t>(request.count, 256));
  buffer.ClearQueue();
  m_progress->setRange(0, static_cast<int>(std::min<uint32_t>(request.count, 0x7FFFFFFF)));
  m_progress->setValue(0);
  steps.began();

  SaveJob job;
  job.format = format;
  job.count = request.count;
  job.infinite = request.infinite;
  job.folder = folder;
  if (movie != nullptr) job.writeFrame = [movie](const uint8_t* frame) { return movie->CompressImage(frame); };
  QPointer<QProgressBar> progress = m_progress;
  job.progress = [progress](uint32_t value) {
    QMetaObject::invokeMethod(
        progress, [progress, value] { if (progress) progress->setValue(static_cast<int>(value)); },
        Qt::QueuedConnection);
  };
  const std::shared_ptr<QvRGBFilter> filter = request.filter ? request.filter : std::make_shared<QvRGBFilter>(8);
  m_thread = std::make_unique<SavingThread>(std::move(job), buffer, converter, *destination, *filter, idFile,
                                           request.conversionFlags);
  m_thread->StartThread();
  steps.running();

  WaitForTheThread();
  // The thread's last progress reaches the bar before the save ends.
  QCoreApplication::sendPostedEvents(m_progress, QEvent::MetaCall);
  const uint32_t failed = m_thread->Failed();
  const uint32_t taken = m_thread->Taken();
  const int firstError = m_thread->FirstError();
  m_thread.reset();
  steps.stopped();
  if (movie != nullptr) movie->Close();
  if (idFile != nullptr) std::fclose(idFile);
  if (displaying) m_display.StartDisplaying(buffer, m_channel, steps.displayFlags());
  buffer.SetQueueSize(queueSize);
  steps.ended();
  // Images asked for and saved: a save that ends short after a failure says
  // how many and why (one that the operator stopped says nothing).
  qv::ui::SaveOutcome outcome(request.infinite ? taken : request.count);
  outcome.SetWritten(static_cast<int64_t>(taken) - failed);
  if (failed > 0) {
    outcome.EndedBy(qv::ui::SaveOutcome::SHORT_NOT_WRITTEN, std::strerror(firstError));
  } else {
    outcome.EndedBy(qv::ui::SaveOutcome::SHORT_STOPPED);
  }
  if (!outcome.Complete() && failed > 0) {
    SaveBox(m_owner, QString::fromLocal8Bit(outcome.Text(ShortSaveWords()).c_str()), "Error!");
  }
}

void FrameSaving::WaitForTheThread() {
  EscapeWatch escape;
  try {
    while (m_thread->WaitUntilSignaled(1) == QV_RESULT_TIMEOUT) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
      if (escape.Pressed()) break;
    }
  } catch (const QvErrorInfo& error) {
    SaveBox(m_owner, QString::fromLocal8Bit(error.Message), "Error!");
  } catch (...) {
    SaveBox(m_owner, QStringLiteral("Unexpected exception!"), "Error!");
  }
}

}  // namespace tavrel
