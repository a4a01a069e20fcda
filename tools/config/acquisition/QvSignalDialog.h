#pragma once

// The Signal Generator dialog (template 136): sets pulse generator 0 of the
// connected interface with three sliders (delay, width, granularity),
// writing the device when a slider is let go and showing the times read
// back from it. Modeless and top level; its close box posts notice 1022 to
// the owner page, which then deletes it. UI thread only.

#include <QDialog>
#include <QPointer>

class QLineEdit;
class QSlider;
class QvGrabber;

namespace tavrel {

class TavrelPage;

class QvSignalDialog : public QDialog {
  Q_OBJECT

 public:
  static constexpr int IDD = 136;
  static constexpr int kClosedNotice = 1022;

  QvSignalDialog(QWidget* parent, TavrelPage& owner);
  ~QvSignalDialog() override;

  // Members in the dialog's order.
  QLineEdit* m_granularityField = nullptr;  // 1020
  QSlider* m_granularitySlider = nullptr;   // 1018
  QLineEdit* m_delayField = nullptr;        // 1016
  QSlider* m_delaySlider = nullptr;         // 1015
  QLineEdit* m_widthField = nullptr;        // 1019
  QSlider* m_widthSlider = nullptr;         // 1017
  QvGrabber* m_grabber = nullptr;
  QPointer<TavrelPage> m_owner;
  bool m_periodic = false;
  bool m_levelTriggered = false;

  // A slider let go: pulse generator 0 written from the three positions.
  void OnSliderReleased();
  void Refresh();

 protected:
  void showEvent(QShowEvent* event) override;
  void reject() override;

 private:
  void OnInitDialog();
  void PostClosed();

  bool m_initialized = false;
};

}  // namespace tavrel
