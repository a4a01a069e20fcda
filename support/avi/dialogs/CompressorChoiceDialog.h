#pragma once

// "Video Compression": the compressor choice of the AVI library. A list of
// the compressors by description and code ("lstCompressor"), the quality
// slider ("sldQuality", 0..100, shown in "lblQuality"; disabled for a
// compressor that takes no quality), OK ("cmdOK") and Cancel ("cmdCancel").
// UI thread only.

#include <QDialog>
#include <cstdint>
#include <vector>

#include "CompressorList.h"

class QLabel;
class QListWidget;
class QSlider;

class CompressorChoiceDialog : public QDialog {
  Q_OBJECT

 public:
  CompressorChoiceDialog(const std::vector<qv::avi::CompressorInfo>& compressors, qv::avi::FOURCC handler,
                         int32_t quality, const QString& title, QWidget* parent);

  // The compressor selected (0 none) and the quality 0..10000.
  qv::avi::FOURCC Handler() const;
  int32_t Quality() const;

 private:
  void SelectionChanged();

  const std::vector<qv::avi::CompressorInfo>& m_compressors;
  QListWidget* m_list = nullptr;
  QSlider* m_quality = nullptr;
  QLabel* m_qualityText = nullptr;
  QWidget* m_ok = nullptr;
};
