#pragma once

// The Diagnostic page (template 154 "Diagnostic"), in the main window only
// with the diagnostic switch: starts and stops a diagnostic run of channel 0
// (DiagnosticThread), shows its 24 counters, the number of error types and
// of missed image ids twice a second, saves them as a text report and lists
// the error types and the missed ids. It may be entered only while channel
// 0's buffer has an image size and nothing displays or grabs. UI thread
// only; the run's statistics are read under its gate.

#include <QString>
#include <array>
#include <cstdint>
#include <memory>

#include "TavrelPage.h"

class QLineEdit;
class QPushButton;
class QTimer;

namespace tavrel {

class DiagnosticThread;

// The buffer count of a run: m = ceil(100000000 / capacity) truncated, then
// divided by 192; the larger of m and the queue size.
uint32_t DiagnosticBufferCount(uint32_t queueSize, uint32_t capacity);

class QvDiagnosticPage : public TavrelPage {
  Q_OBJECT

 public:
  static constexpr int IDD = 154;
  // The value fields of the good and the bad block, line by line.
  static constexpr int kGoodIds[12] = {1140, 1141, 1143, 1144, 1154, 1155, 1156, 1157, 1158, 1159, 1160, 1161};
  static constexpr int kBadIds[12] = {1162, 1163, 1164, 1165, 1166, 1167, 1168, 1169, 1170, 1171, 1172, 1173};
  enum : int {
    IDC_SHOW_MISSED = 1176,
    IDC_SHOW_ERRORS = 1146,
    IDC_START = 1136,
    IDC_SAVE = 1137,
    IDC_ERROR_TYPES = 1174,
    IDC_MISSED_IDS = 1175,
  };

  explicit QvDiagnosticPage(QvApp& app);
  ~QvDiagnosticPage() override;

  // Button 1136: starts a run when none exists, else stops it.
  void OnStartStop();
  void Start();
  void Stop();
  void OnRefresh();
  void OnSave();
  void OnShowErrors();
  void OnShowMissed();
  DiagnosticThread* Run() const { return m_run.get(); }

 protected:
  void OnInitDialog() override;
  bool OnSetActive() override;
  bool OnKillActive() override;

 private:
  // A box owned by the page, then the sheet's first page; false.
  bool Refuse(const char* text);

  QPushButton* m_showMissed = nullptr;
  QPushButton* m_showErrors = nullptr;
  QPushButton* m_startStop = nullptr;
  QPushButton* m_save = nullptr;
  std::array<QLineEdit*, 26> m_fields{};  // good 0-11, bad 12-23, error types, missed ids
  std::unique_ptr<DiagnosticThread> m_run;
  QTimer* m_timer = nullptr;  // timer 1
};

}  // namespace tavrel
