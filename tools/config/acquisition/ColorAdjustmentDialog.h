#pragma once

// The colour adjustment dialog (template 153 "Color Adjustments"): edits
// the gains and offsets of the Acquisition page's colour filter and
// suggests white-balance gains from one frame of the running acquisition.
// Modeless and top level; Enter, Escape and the close box post notice 1024
// to the owner page, which then deletes it. Apply hands the values to the
// page, which puts a new filter into every holder. UI thread only.

#include <QDialog>
#include <QPointer>
#include <cstdint>

#include "FilterValues.h"

class QLabel;
class QLineEdit;
class QvImageBuffer;

namespace tavrel {

class QvAcquisitionPage;

class ColorAdjustmentDialog : public QDialog {
  Q_OBJECT

 public:
  static constexpr int IDD = 153;
  static constexpr int kClosedNotice = 1024;

  ColorAdjustmentDialog(QWidget* parent, QvAcquisitionPage& owner, QvImageBuffer& buffer, uint32_t flags);
  ~ColorAdjustmentDialog() override;

  // Fields in the dialog's order.
  QLabel* m_results = nullptr;  // 1111
  double m_blueGain = 1.0;
  uint32_t m_blueOffset = 0;
  double m_greenGain = 1.0;
  uint32_t m_greenOffset = 0;
  double m_redGain = 1.0;
  uint32_t m_redOffset = 0;
  QPointer<QvAcquisitionPage> m_owner;
  QvImageBuffer* m_buffer;
  uint32_t m_flags;
  double m_suggestedRed = 1.0;
  double m_suggestedGreen = 1.0;
  double m_suggestedBlue = 1.0;

  void OnApply();
  void OnReset();
  void OnAnalyze();
  void OnApplyResults();
  // The fields into the controls, or (save) back with the range checks.
  bool DoDataExchange(bool save);

 protected:
  void showEvent(QShowEvent* event) override;
  void accept() override;
  void reject() override;
  // Enter acts as OK: the template has no buttons of its own for it.
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void PostClosed();
  void Apply();

  QLineEdit* m_redGainEdit = nullptr;    // 1116
  QLineEdit* m_greenGainEdit = nullptr;  // 1118
  QLineEdit* m_blueGainEdit = nullptr;   // 1119
  QLineEdit* m_redOffsetEdit = nullptr;    // 1120
  QLineEdit* m_greenOffsetEdit = nullptr;  // 1122
  QLineEdit* m_blueOffsetEdit = nullptr;   // 1123
  bool m_initialized = false;
};

}  // namespace tavrel
