/*
 * Stores a page's modified mark and, once the page belongs to a sheet, has that sheet refresh its
 * Apply button.
 */
#include "PropertyPage.h"

#include "PropertySheet.h"

namespace qv::ui {

PropertyPage::PropertyPage(QString caption, QWidget* parent) : QWidget(parent), caption_(std::move(caption)) {}

PropertyPage::~PropertyPage() = default;

void PropertyPage::SetModified(bool modified) {
  modified_ = modified;
  if (sheet_ != nullptr) sheet_->PageChanged();
}

}  // namespace qv::ui
