/*
 * Builds the labelled rows and the block selector for pages that show one numbered block at a
 * time. The derived page says which block is shown and does the switching. MakeSelector must run
 * before FillSelector, which uses the control it creates.
 */
#include "BlockPageView.h"

#include <QComboBox>

void BlockPageView::MakeSelector(uint32_t id, int x, int y, int w) {
  selector_ = DropList(id, {}, x, y, w);
  // activated comes from a user's choice only, so refilling the selector in code does not start a
  // block switch.
  connect(selector_, &QComboBox::activated, this, &BlockPageView::OnSelectionChanged);
}

QComboBox* BlockPageView::ListRow(const QString& label, int labelWidth, uint32_t id, const QStringList& items, int x,
                                  int y, int w) {
  Label(0, label, 7, y + 2, labelWidth, 8);
  return DropList(id, items, x, y, w);
}

QLineEdit* BlockPageView::EditRow(const QString& label, int labelWidth, uint32_t id, int x, int y, int w) {
  Label(0, label, 7, y + 2, labelWidth, 8);
  return Edit(id, x, y, w);
}

void BlockPageView::FillSelector(const std::vector<std::string>& items) {
  Fill([&] {
    selector_->clear();
    for (const std::string& item : items) selector_->addItem(QString::fromStdString(item));
    selector_->setCurrentIndex(static_cast<int>(ShownBlock()));
  });
}

void BlockPageView::OnSelectionChanged() {
  const int chosen = selector_->currentIndex();
  // The index is -1 while the list is empty, and choosing the shown block again needs no exchange.
  if (chosen < 0 || static_cast<uint32_t>(chosen) == ShownBlock()) return;
  // The controls must reach the fields before SwitchBlock stores the old block; the second
  // Exchange then shows the newly loaded one.
  if (!Exchange(true)) return;
  SwitchBlock(static_cast<uint32_t>(chosen));
  Exchange(false);
  Refresh();
  Changed();
}
