#pragma once

#include <QWidget>
#include <functional>
#include <map>
#include <string>

#include "avi/AviDialog.h"

class QComboBox;
class QLineEdit;
namespace qv::ui {
class FocusHandlers;
}
class QListWidget;
class QSlider;

// The AVI export dialog's widgets, each named as its control: the file
// frame, the frames frame (range or play list, percent slider, frame rate),
// the options, the frame format and compressor frame, the status frame and
// the buttons. Sync shows the model; the user's clicks, keys, focus changes
// and edits go to the model's handlers, then Sync again. A text set from
// outside (a cut-range mark) reaches the model too. Closing through the
// window frame asks the form (`close`), which keeps the window while an
// export writes. User-interface thread only.
class AviDialogView : public QWidget {
  Q_OBJECT

 public:
  AviDialogView(AviDialog& model, std::function<void()> close);
  void Sync();
  // True while one of the model's handlers runs (an unload then waits).
  bool Running() const { return m_depth > 0; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void Build();
  void Wire();
  void Run(const std::function<void()>& handler);
  template <typename T>
  T* Make(const char* name, QWidget* parent);

  AviDialog& m_model;
  std::function<void()> m_close;
  qv::ui::FocusHandlers* m_focus;
  std::map<std::string, QWidget*> m_widgets;
  bool m_syncing = false;
  int m_depth = 0;
  QLineEdit* txtAVIFileName = nullptr;
  QLineEdit* txtStart = nullptr;
  QLineEdit* txtStop = nullptr;
  QComboBox* cmbFramerate = nullptr;
  QSlider* sldPercent = nullptr;
  QListWidget* lstFrames = nullptr;
};
