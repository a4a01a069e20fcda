#pragma once

// What the views of the pulse generator, rescaler, delayer and counter pages
// share: the block selector ("Pulse Generator 0", ...) and its change, which
// validates the shown block, stores it into its record and shows the chosen
// one (a block whose controls do not validate stays shown, the selector at
// its new entry). UI thread only.

#include <string>
#include <vector>

#include "CameraPageView.h"

class QComboBox;

class BlockPageView : public CameraPageView {
  Q_OBJECT

 public:
  using CameraPageView::CameraPageView;

  void OnSelectionChanged();

 protected:
  void MakeSelector(uint32_t id, int x, int y, int w);
  // A labelled row of the block's values: the label at the page's left
  // edge (7), `labelWidth` wide and two units below the row's top `y`, and
  // the control at `x`, `w` wide.
  QComboBox* ListRow(const QString& label, int labelWidth, uint32_t id, const QStringList& items, int x, int y, int w);
  QLineEdit* EditRow(const QString& label, int labelWidth, uint32_t id, int x, int y, int w);
  void FillSelector(const std::vector<std::string>& items);
  virtual uint32_t ShownBlock() const = 0;
  // Stores the shown block into its record and loads block `index`.
  virtual void SwitchBlock(uint32_t index) = 0;
  // The enabling and the information texts for the values shown.
  virtual void Refresh() {}
  // Marks the page modified once it is initialised.
  virtual void Changed() = 0;

  QComboBox* selector_ = nullptr;
};
