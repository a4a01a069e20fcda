#pragma once

#include <array>
#include <memory>

#include "forms/WidgetForm.h"
#include "neighbours/ProfileWindow.h"
#include "plot/PlotWindow.h"

namespace qv::ui {
class CommonSlider;
}
class PictorHistoControl;
class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The profile, histogram and colour window: Model() as the controls of its
// form (PictorHisto, its own picture control made by the component factory;
// chkHistogram, chkPixelMean; frmPixelValue with lblPosX, lblPosY and the
// label arrays lblGray, lblRedChannel, lblGreenChannel, lblBlueChannel;
// picSliders with sldColor(0 .. 2) and lblColorFactor(0 .. 2);
// cmdBayerWhite, cmdBayerReset, cmdAssign, cmdOK, cmdClose; the scale ticks
// linVal(0 .. 2) with lblMin, lblMed, lblMax; lblMeasure, txtMeasure,
// txtUnit). It is the profile window the main window and the frame
// read-out call. User-interface thread only.
class frmPlot : public WidgetForm, public ProfileWindow {
 public:
  frmPlot();
  ~frmPlot() override;
  PlotWindow& Model() { return m_model; }
  // Shows the model in the widgets.
  void Sync();

  // ProfileWindow.
  bool IsLoaded() const override { return WidgetForm::IsLoaded(); }
  bool PixelMeanChecked() const override { return m_model.chkPixelMean; }
  void DispPixelValueAtMousePos(int32_t x, int32_t y, bool mean) override;
  void RefreshPictorHisto() override;
  int32_t MeasureLine() const override { return m_model.glngMeasureLine; }
  void SetMeasurePixelDistance(int32_t pixels) override;

 protected:
  std::unique_ptr<QWidget> CreateWidget() override;
  void OnLoad() override;
  void OnUnload() override;

 private:
  void MakePixelFrame(QWidget* parent);
  void MakeColourControls(QWidget* parent);
  void MakeScale(QWidget* parent);
  void MakeMeasuring(QWidget* parent);

  PlotWindow m_model;
  std::unique_ptr<PictorHistoControl> m_histo;
  QCheckBox* m_histogram = nullptr;
  QCheckBox* m_mean = nullptr;
  QGroupBox* m_pixelFrame = nullptr;
  QLabel* m_posX = nullptr;
  QLabel* m_posY = nullptr;
  std::array<std::array<QLabel*, 3>, 4> m_values{};  // grey, red, green, blue by row
  std::array<QLabel*, 5> m_headings{};               // lblGrayT, lblPVact, lblPVmin, lblPVmax, lblMeasure
  QWidget* m_sliders = nullptr;
  std::array<qv::ui::CommonSlider*, 3> m_colour{};
  std::array<QLabel*, 3> m_factors{};
  std::array<QPushButton*, 5> m_buttons{};  // cmdBayerWhite, cmdBayerReset, cmdAssign, cmdOK, cmdClose
  std::array<QFrame*, 3> m_ticks{};
  std::array<QLabel*, 3> m_scale{};  // lblMin, lblMed, lblMax
  QLineEdit* m_measure = nullptr;
  QLineEdit* m_unit = nullptr;
  bool m_syncing = false;
};
