#pragma once

// The view of a page model: the library's own pages by their type; a page
// of another library by its own CreateView, else an empty page under its
// caption.

#include "CameraDialogEntry.h"

class QvPropertyPage;

namespace qv::ui {
class PropertyPage;
}

qv::ui::PropertyPage* MakePageView(QvPropertyPage& model, const CameraDialogContext& context);
