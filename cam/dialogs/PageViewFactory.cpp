/*
 * Picks the view class for a page model by the model's dynamic type. MakePageView tries a fixed
 * table of makers in order; each one returns a new view or null if the model is not of its type. A
 * model that no maker accepts gets a ForeignPageView, so the result is never null.
 */
#include "PageViewFactory.h"

#include <QVBoxLayout>

#include "CameraLinkPageView.h"
#include "CameraPageView.h"
#include "ControlPageView.h"
#include "CounterPageView.h"
#include "DebouncerPageView.h"
#include "DelayerPageView.h"
#include "FreeFormPageView.h"
#include "FunctionPageView.h"
#include "GrabberPageView.h"
#include "ImagePageView.h"
#include "LookUpPageView.h"
#include "PropertiesPageView.h"
#include "PulseGeneratorPageView.h"
#include "QvCameraFreeFormPage.h"
#include "QvCameraLinkPage.h"
#include "QvCameraPropertiesPage.h"
#include "QvCounterPage.h"
#include "QvDebouncerPage.h"
#include "QvDelayerPage.h"
#include "QvGPIOControlPage.h"
#include "QvGPIOFunctionPage.h"
#include "QvGPIOLookUp.h"
#include "QvGrabberPage.h"
#include "QvImagePage.h"
#include "QvPropertyPage.h"
#include "QvPulseGeneratorPage.h"
#include "QvRescalerPage.h"
#include "QvTimestampPage.h"
#include "QvTimestampTriggersPage.h"
#include "RescalerPageView.h"
#include "TimestampPageView.h"
#include "TimestampTriggersPageView.h"

namespace {

// A page of another library: its own view, if it makes one.
class ForeignPageView : public CameraPageView {
 public:
  // The static_cast is not checked at run time, so whatever CreateView returns must really be a
  // QWidget. It is stretched over the whole page by a layout without margins; on null the page
  // stays empty.
  ForeignPageView(QvPropertyPage& model, const CameraDialogContext& context) : CameraPageView(model, context, 170) {
    if (auto* view = static_cast<QWidget*>(model.CreateView(this))) {
      auto* layout = new QVBoxLayout(this);
      layout->setContentsMargins(0, 0, 0, 0);
      layout->addWidget(view);
    }
  }
};

// The cast yields null for a model of another type, so trying a maker that does not fit creates
// nothing. The view is built on the concrete model and keeps to its lifetime, so the model has to
// outlive it.
template <typename View, typename Model>
qv::ui::PropertyPage* Make(QvPropertyPage& model, const CameraDialogContext& context) {
  auto* page = dynamic_cast<Model*>(&model);
  return page != nullptr ? new View(*page, context) : nullptr;
}

}  // namespace

qv::ui::PropertyPage* MakePageView(QvPropertyPage& model, const CameraDialogContext& context) {
  using Maker = qv::ui::PropertyPage* (*)(QvPropertyPage&, const CameraDialogContext&);
  // The first match wins, and dynamic_cast also accepts derived classes: a model derived from
  // another listed one would have to stand before its base. A new page type needs a line here,
  // otherwise it falls through to ForeignPageView.
  static const Maker makers[] = {
      &Make<GrabberPageView, QvGrabberPage>,
      &Make<ImagePageView, QvImagePage>,
      &Make<PropertiesPageView, QvCameraPropertiesPage>,
      &Make<RescalerPageView, QvRescalerPage>,
      &Make<DelayerPageView, QvDelayerPage>,
      &Make<CounterPageView, QvCounterPage>,
      &Make<DebouncerPageView, QvDebouncerPage>,
      &Make<TimestampPageView, QvTimestampPage>,
      &Make<TimestampTriggersPageView, QvTimestampTriggersPage>,
      &Make<LookUpPageView, QvGPIOLookUp>,
      &Make<FunctionPageView, QvGPIOFunctionPage>,
      &Make<ControlPageView, QvGPIOControlPage>,
      &Make<PulseGeneratorPageView, QvPulseGeneratorPage>,
      &Make<FreeFormPageView, QvCameraFreeFormPage>,
      &Make<CameraLinkPageView, QvCameraLinkPage>,
  };
  for (Maker make : makers) {
    if (qv::ui::PropertyPage* view = make(model, context)) return view;
  }
  return new ForeignPageView(model, context);
}
