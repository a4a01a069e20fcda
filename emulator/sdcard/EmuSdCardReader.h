#pragma once

// Test equipment: the camera's SD-card reader as a component plug-in that the
// application's component factory finds in "Binaries" by its class id. It
// reads a card image from the folder named by $QV_SDCARD_EMU_DIR (without it
// the reader is inert: opening gives -4):
// - "card.ini": section [Card] with KestraType, FrameWidth, FrameHeight,
//   FrameRate, IrigBEnabled, AbsoluteTimerBasis_us, CompressionMode, Gain,
//   ColorMode, NumberofSequences, and the test switches OpenStatus (what the
//   open answers; 1 when missing), LastErrorText, ReadFailsOnce and
//   ReadFailsAlways (a frame number whose read fails the first time in the
//   process, however often the card is opened, or every time; 0 none), ReadFailStatus (the status of such a read; -5 when
//   missing); sections [Sequence0] ... with Frames, RefTime, TriggerFrame
//   (the absolute trigger frame number).
// - "frames.raw": every frame of the card back to back, FrameWidth x
//   FrameHeight bytes each, frame 1 first.
// The reader answers every member by name: the values as properties, the
// commands and per-sequence questions as invokable methods. "FramePtr" is the
// address of the reader's own copy of the frame read last, valid until the
// next read or close. It is written from the reader's member table alone and
// shares no code with the application. One thread (the host's).

#include <QObject>
#include <QString>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

class EmuSdCardReader : public QObject {
  Q_OBJECT
  Q_PROPERTY(qlonglong FramePtr READ FramePtr)
  Q_PROPERTY(QString LastErrorText READ LastErrorText)
  Q_PROPERTY(QString KestraType READ KestraType)
  Q_PROPERTY(int FrameHeight READ FrameHeight)
  Q_PROPERTY(int FrameWidth READ FrameWidth)
  Q_PROPERTY(int NumberofSequences READ NumberofSequences)
  Q_PROPERTY(double FrameRate READ FrameRate)
  Q_PROPERTY(int IrigBEnabled READ IrigBEnabled)
  Q_PROPERTY(double AbsoluteTimerBasis_us READ AbsoluteTimerBasis_us)
  Q_PROPERTY(int NumberOfFrames READ NumberOfFrames)
  Q_PROPERTY(int CompressionMode READ CompressionMode)
  Q_PROPERTY(double Gain READ Gain)
  Q_PROPERTY(int ColorMode READ ColorMode)

 public:
  // Command 0 opens the card, 1 reads frame `frame`, 2 closes; the status is
  // 1 on success, else 0 or negative (-4 no card image, -1 not open, -3 no
  // such frame, -6 the frames file is short).
  Q_INVOKABLE int KestraSdCardReader(int command, int frame, int mode);
  Q_INVOKABLE int GetFrameCountInSequence(int sequence);
  Q_INVOKABLE double GetRefTimeInSequence(int sequence);
  Q_INVOKABLE int GetTriggerFrameNrAbsInSequence(int sequence);

  qlonglong FramePtr() const;
  QString LastErrorText() const { return m_lastError; }
  QString KestraType() const { return Text("Card", "KestraType"); }
  int FrameHeight() const { return Number("Card", "FrameHeight"); }
  int FrameWidth() const { return Number("Card", "FrameWidth"); }
  int NumberofSequences() const { return Number("Card", "NumberofSequences"); }
  double FrameRate() const { return Real("Card", "FrameRate"); }
  int IrigBEnabled() const { return Number("Card", "IrigBEnabled"); }
  double AbsoluteTimerBasis_us() const { return Real("Card", "AbsoluteTimerBasis_us"); }
  int NumberOfFrames() const;
  int CompressionMode() const { return Number("Card", "CompressionMode"); }
  double Gain() const { return Real("Card", "Gain"); }
  int ColorMode() const { return Number("Card", "ColorMode"); }

 private:
  bool LoadImage();
  int Read(int frame);
  QString Text(const std::string& section, const std::string& key) const;
  int Number(const std::string& section, const std::string& key, int fallback = 0) const;
  double Real(const std::string& section, const std::string& key) const;

  bool m_open = false;
  std::string m_folder;
  std::map<std::string, std::string> m_ini;  // "section/key" -> value
  std::vector<uint8_t> m_frame;
  QString m_lastError;
};
