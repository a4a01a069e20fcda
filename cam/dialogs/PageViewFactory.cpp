#include "PageViewFactory.h"

#include <QVBoxLayout>

#include "CameraPageView.h"
#include "GrabberPageView.h"
#include "ImagePageView.h"
#include "PropertiesPageView.h"
#include "QvCameraPropertiesPage.h"
#include "QvGrabberPage.h"
#include "QvImagePage.h"
#include "QvPropertyPage.h"

namespace {

// A page of another library: its own view, if it makes one.
class ForeignPageView : public CameraPageView {
 public:
  ForeignPageView(QvPropertyPage& model, const CameraDialogContext& context) : CameraPageView(model, context, 170) {
    if (auto* view = static_cast<QWidget*>(model.CreateView(this))) {
      auto* layout = new QVBoxLayout(this);
      layout->setContentsMargins(0, 0, 0, 0);
      layout->addWidget(view);
    }
  }
};

template <typename View, typename Model>
qv::ui::PropertyPage* Make(QvPropertyPage& model, const CameraDialogContext& context) {
  auto* page = dynamic_cast<Model*>(&model);
  return page != nullptr ? new View(*page, context) : nullptr;
}

}  // namespace

qv::ui::PropertyPage* MakePageView(QvPropertyPage& model, const CameraDialogContext& context) {
  using Maker = qv::ui::PropertyPage* (*)(QvPropertyPage&, const CameraDialogContext&);
  static const Maker makers[] = {
      &Make<GrabberPageView, QvGrabberPage>,
      &Make<ImagePageView, QvImagePage>,
      &Make<PropertiesPageView, QvCameraPropertiesPage>,
  };
  for (Maker make : makers) {
    if (qv::ui::PropertyPage* view = make(model, context)) return view;
  }
  return new ForeignPageView(model, context);
}
