/*
 * Builds the widgets and stands between them and the model. Signals of the boxes and sliders go to
 * m_model, which shows its results through the GlintraSurface functions implemented here, and its
 * events leave as Qt signals through ModelEvents. The calls for hosts are mostly thin wrappers
 * that convert types and pass on. Two flags guard against calls at the wrong time: m_built holds
 * back layout and event processing until the widgets exist, and m_painting stops the model from
 * causing a repaint inside a paint.
 */
#include "IGlintraControl.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QResizeEvent>
#include <QShowEvent>

#include "CommonSlider.h"
#include "GlintraPad.h"
#include "GlintraPixels.h"
#include "GlintraShape.h"
#include "GlintraTextBox.h"
#include "UiServices.h"

using glintra::Pixels;

// Makes the same control whatever progId says. As with any QWidget, the parent owns the result;
// without a parent, the caller does.
QWidget* QvCreateControl(const char* progId, QWidget* parent) {
  (void)progId;
  return new IGlintraControl(parent);
}

namespace {

// The control's own layout, in twips: the pad on the left (its place from
// the model), the two frames with the boxes and sliders on the right.
constexpr double kWidth = 9900;
// At 15 twips to a pixel the designed size is 660 x 384 pixels.
constexpr double kHeight = 5760;
struct Place {
  double left, top, width, height;
};
// The left value of both frames holds only until Arrange moves them next to the pad; top, width
// and height stay in use.
constexpr Place kFraRegion{7250, 40, 2550, 2100};
constexpr Place kFraOptions{7250, 2260, 2550, 2100};
// The frames stand this far right of the pad; the control keeps this
// margin on its right and below the pad.
constexpr double kFrameGap = 250;
constexpr double kOuterMargin = 100;
// The area boxes and labels in their frame, a row each.
constexpr double kRowTop[4] = {330, 750, 1170, 1590};
// The tops of the area label and box are offsets within a row: in the second row the label stands
// at 750 + 30 = 780.
constexpr Place kAreaLabel{150, 30, 1050, 255};
constexpr Place kAreaBox{1250, 0, 1150, 300};
// The option controls in their frame: a caption, below it the box with the
// slider beside it.
constexpr Place kThresholdLabel{150, 300, 2250, 255};
constexpr Place kThresholdBox{150, 600, 700, 300};
constexpr Place kThresholdSlider{950, 540, 1500, 420};
constexpr Place kReleaseLabel{150, 1140, 2250, 255};
constexpr Place kReleaseBox{150, 1440, 700, 300};
constexpr Place kReleaseSlider{950, 1380, 1500, 420};

// Rounds the edges and takes the size from them, so rectangles that touch in twips also touch in
// pixels. Left 7 and width 16 give edges 0 and 2, a width of 2, although 16 twips alone round to
// 1. A negative size becomes 0.
QRect PixelRect(double left, double top, double width, double height) {
  const int l = Pixels(left);
  const int t = Pixels(top);
  return QRect(l, t, std::max(0, Pixels(left + width) - l), std::max(0, Pixels(top + height) - t));
}

QRect PixelRect(const Place& place, double dy = 0) {
  return PixelRect(place.left, place.top + dy, place.width, place.height);
}

// Indexed by GlintraSurface::Box, so the order here must follow that enumeration; the same holds
// for the texts below.
const char* const kBoxNames[GlintraSurface::kBoxCount] = {"txt_Left", "txt_Top", "txt_Width", "txt_Height",
                                                          "txt_ThresholdValue", "txt_ReleaseCondition"};
// The boxes' texts as designed: the values of a new control.
const char* const kBoxDesignTexts[GlintraSurface::kBoxCount] = {"0", "0", "1000", "744", "0", "0"};
// In the order of the boxes and also of the first six COMP0NENT_NAMES values, since CaptionWidget
// indexes the labels by component.
const char* const kLabelNames[6] = {"lbl_Left", "lbl_Top", "lbl_Width", "lbl_Height", "lbl_ThresholdValue",
                                    "lbl_ReleaseCondition"};

}  // namespace

IGlintraControl::IGlintraControl(QWidget* parent) : QWidget(parent) {
  RegisterGlintraTypes();
  qRegisterMetaType<qintptr>("qintptr");
  // The surface functions use the widget pointers without checking them, so Build must be done
  // before Initialize lets the model work. m_built is set in between, so that event processing
  // asked for by the model is already allowed.
  Build();
  m_built = true;
  m_model.Initialize();
}

IGlintraControl::~IGlintraControl() = default;

QSize IGlintraControl::sizeHint() const { return QSize(Pixels(kWidth), Pixels(kHeight)); }

void IGlintraControl::Build() {
  resize(sizeHint());
  m_embellishment = new QLabel(this);
  m_embellishment->setObjectName("pic_Embellishment");
  static_cast<QLabel*>(m_embellishment)->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  m_embellishment->setAutoFillBackground(true);
  m_padWidget = new GlintraPad(m_model, this);
  // Created before the handles, because later siblings are stacked higher and the handles have to
  // lie on top of the area's outline.
  m_shapeWidget = new GlintraShape(GlintraShape::kArea, m_padWidget);
  for (int i = 0; i < 8; ++i) {
    m_handleWidgets[size_t(i)] = new GlintraShape(GlintraShape::kHandle, m_padWidget);
    m_handleWidgets[size_t(i)]->setProperty("Index", i);
    m_handleWidgets[size_t(i)]->resize(Pixels(GlintraModel::kHandleSize), Pixels(GlintraModel::kHandleSize));
  }

  m_fraRegion = new QGroupBox(this);
  m_fraRegion->setObjectName("fra_RegionOfInterest");
  m_fraRegion->setGeometry(PixelRect(kFraRegion));
  m_fraOptions = new QGroupBox(this);
  m_fraOptions->setObjectName("fra_GlintraOptions");
  m_fraOptions->setGeometry(PixelRect(kFraOptions));

  for (int b = 0; b < GlintraSurface::kBoxCount; ++b) {
    const Box box = Box(b);
    // The four area boxes go into the region frame, threshold and release condition into the
    // options frame.
    QWidget* frame = b < kTxtThresholdValue ? static_cast<QWidget*>(m_fraRegion) : m_fraOptions;
    // The key is passed on by reference, so a 0 set by the model gets back to the box and drops
    // the character.
    auto* edit = new GlintraTextBox(
        kBoxNames[b], frame, [this, box](int16_t& key) { m_model.BoxKeyPress(box, key); },
        [this, box] { m_model.BoxLostFocus(box); });
    // Set before the connection below, so that the designed text does not reach the model as a
    // change by the user.
    edit->setText(kBoxDesignTexts[b]);
    connect(edit, &QLineEdit::textChanged, this, [this, box] { m_model.BoxTextChanged(box); });
    m_boxes[size_t(b)] = edit;
    auto* label = new QLabel(frame);
    label->setObjectName(kLabelNames[b]);
    m_labels[size_t(b)] = label;
    if (b < kTxtThresholdValue) {
      edit->setGeometry(PixelRect(kAreaBox, kRowTop[b]));
      label->setGeometry(PixelRect(kAreaLabel, kRowTop[b]));
    }
  }
  // These two pairs do not fit the row pattern of the area boxes and have places of their own.
  m_boxes[kTxtThresholdValue]->setGeometry(PixelRect(kThresholdBox));
  m_labels[kTxtThresholdValue]->setGeometry(PixelRect(kThresholdLabel));
  m_boxes[kTxtReleaseCondition]->setGeometry(PixelRect(kReleaseBox));
  m_labels[kTxtReleaseCondition]->setGeometry(PixelRect(kReleaseLabel));

  struct SliderDesign {
    const char* name;
    int max;
    int largeChange;
    Place place;
  };
  // In the order of the Slider enumeration, because the loop index is cast to it.
  const SliderDesign sliders[2] = {{"sld_Threshold", 255, 8, kThresholdSlider},
                                   {"sld_ReleasCondition", 100, 5, kReleaseSlider}};
  for (int s = 0; s < 2; ++s) {
    auto* slider = new qv::ui::CommonSlider(Qt::Horizontal, m_fraOptions);
    slider->setObjectName(sliders[s].name);
    slider->SetMin(1);
    slider->SetMax(sliders[s].max);
    slider->SetSmallChange(1);
    slider->SetLargeChange(sliders[s].largeChange);
    slider->setGeometry(PixelRect(sliders[s].place));
    const Slider which = Slider(s);
    // Connected after the range and the steps are set, so nothing signalled during the set-up
    // reaches the model.
    connect(slider, &qv::ui::CommonSlider::Change, this, [this, which] { m_model.SliderChanged(which); });
    connect(slider, &qv::ui::CommonSlider::KeyDown, this,
            [this, which](int keyCode, int) { m_model.SliderKeyDown(which, int16_t(keyCode)); });
    connect(slider, &qv::ui::CommonSlider::Scroll, this, [this, which] { m_model.SliderScroll(which); });
    m_sliders[size_t(s)] = slider;
  }
}

QString IGlintraControl::LastErrorDescription() const {
  // The model keeps only a number. Zero gives an empty text, and a number without a text of its
  // own is shown as it is.
  switch (m_model.LastError()) {
    case 0:
      return QString();
    case 5:
      return "Invalid procedure call or argument";
    case 6:
      return "Overflow";
    case 9:
      return "Subscript out of range";
    case 11:
      return "Division by zero";
    default:
      return QString("Error %1").arg(m_model.LastError());
  }
}

void IGlintraControl::ExchangeProperties(QVariantMap& bag, bool load) {
  if (load) {
    m_model.ReadProperties(bag);
  } else {
    m_model.WriteProperties(bag);
  }
}

void IGlintraControl::SetMinimumThreshold(short threshold) {
  // The model gets a local copy, and what it leaves there is dropped; MinimumThreshold hands that
  // value back to its caller instead.
  int16_t value = threshold;
  m_model.SetMinimumThreshold(value);
}

int IGlintraControl::SetIGlintraControlText(const QStringList& str_Text, short int_Offset) {
  return m_model.SetIGlintraControlText(str_Text, int_Offset);
}

void IGlintraControl::MinimumThreshold(short* intNewValue) {
  if (intNewValue == nullptr) return;
  int16_t value = *intNewValue;
  m_model.SetMinimumThreshold(value);
  *intNewValue = value;
}

int IGlintraControl::PixelBufferFilled(int enm_BixelBufferState) { return m_model.PixelBufferFilled(enm_BixelBufferState); }

int IGlintraControl::SetGlintraSettings(const GlintraSettings& typ_GlintraSettings) {
  return m_model.SetGlintraSettings(typ_GlintraSettings);
}

QVariant IGlintraControl::SetCameraScanField(const CameraScanField& typ_CameraScanField) {
  m_model.SetCameraScanField(typ_CameraScanField);
  // The sensor's proportions may ask for another pad (the error record
  // stays the member's).
  Arrange();
  // The result is an empty variant on each call and says nothing about success.
  return QVariant();
}

CameraScanField IGlintraControl::GetCameraScanField() {
  // Clears the error of an earlier call, so that it is not taken for one of this call.
  m_model.ClearLastError();
  return m_model.GetCameraScanField();
}

GlintraSettings IGlintraControl::GetGlintraSettings() { return m_model.GetGlintraSettings(); }

void IGlintraControl::Fire_StoreReferenceImageNow_Event() { m_model.Fire_StoreReferenceImageNow_Event(); }

void IGlintraControl::RequestBuffer(qintptr* lBufferAddress, int* lBufferSize) {
  uint8_t* address = nullptr;
  int32_t size = 0;
  m_model.RequestBuffer(address, size);
  // After an error the caller's variables stay untouched. Either pointer may be null if the host
  // does not want that value.
  if (m_model.LastError() != 0) return;
  if (lBufferAddress != nullptr) *lBufferAddress = reinterpret_cast<qintptr>(address);
  if (lBufferSize != nullptr) *lBufferSize = size;
}

// Offers the model the room left for the pad, then lines up the frames beside the pad it settled
// on. At 9900 twips wide and with the pad at 100, the offer is 9900 - 100 - 250 - 2550 - 100 =
// 6900.
void IGlintraControl::Arrange() {
  const double width = double(this->width()) * glintra::kTwipsPerPixel;
  const double height = double(this->height()) * glintra::kTwipsPerPixel;
  const double padLeft = m_model.Pad().left;
  const double padTop = m_model.Pad().top;
  m_model.FitPad(width - padLeft - kFrameGap - kFraRegion.width - kOuterMargin, height - padTop - kOuterMargin);
  // Pad() is read again because FitPad may change the width. A pad at 100 that is 6900 wide puts
  // the frames at 7250.
  const double left = padLeft + m_model.Pad().width + kFrameGap;
  m_fraRegion->setGeometry(PixelRect(left, kFraRegion.top, kFraRegion.width, kFraRegion.height));
  m_fraOptions->setGeometry(PixelRect(left, kFraOptions.top, kFraOptions.width, kFraOptions.height));
}

void IGlintraControl::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Build resizes the control before the frames exist, and Arrange would then use unset pointers.
  if (m_built) Arrange();
}

void IGlintraControl::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Spontaneous show events come from the window system, for example when a minimised window is
  // restored; the model hears only of those caused by the program.
  if (!event->spontaneous()) m_model.Show();
}

void IGlintraControl::paintEvent(QPaintEvent* event) {
  QWidget::paintEvent(event);
  // While this is set, RefreshBox, Repaint and ProcessEvents do nothing. Otherwise a call from the
  // model's Paint could start another paint inside this one, which Qt does not allow.
  m_painting = true;
  m_model.Paint();
  m_painting = false;
}

// ---- GlintraSurface ----

QString IGlintraControl::BoxText(Box box) const { return m_boxes[size_t(box)]->text(); }

// QLineEdit signals textChanged only for a differing text, and does so inside setText, so the
// model's BoxTextChanged runs before this returns.
void IGlintraControl::SetBoxText(Box box, const QString& text) { m_boxes[size_t(box)]->setText(text); }

void IGlintraControl::RefreshBox(Box box) {
  if (!m_painting) m_boxes[size_t(box)]->repaint();
}

int32_t IGlintraControl::SliderValue(Slider slider) const { return m_sliders[size_t(slider)]->Value(); }

void IGlintraControl::SetSliderValue(Slider slider, int32_t value) { m_sliders[size_t(slider)]->SetValue(value); }

QWidget* IGlintraControl::CaptionWidget(int component) const {
  // Components 0 to 5 are the labels, 6 and 7 the frames. Any other index gives null, which makes
  // Caption return an empty text and SetCaption do nothing.
  if (component >= LBL_GT_LEFT && component <= LBL_RELEASE_CONDITION) return m_labels[size_t(component)];
  if (component == FRA_GLINTRA_OPTIONS) return m_fraOptions;
  if (component == FRA_GLINTRA_REGION_OF_INTEREST) return m_fraRegion;
  return nullptr;
}

QString IGlintraControl::Caption(int component) const {
  QWidget* widget = CaptionWidget(component);
  if (auto* label = qobject_cast<QLabel*>(widget)) return label->text();
  if (auto* frame = qobject_cast<QGroupBox*>(widget)) return frame->title();
  return QString();
}

void IGlintraControl::SetCaption(int component, const QString& text) {
  QWidget* widget = CaptionWidget(component);
  if (auto* label = qobject_cast<QLabel*>(widget)) label->setText(text);
  if (auto* frame = qobject_cast<QGroupBox*>(widget)) frame->setTitle(text);
}

void IGlintraControl::PlacePad(const Rect& pad, const Rect& embellishment) {
  m_embellishment->setGeometry(PixelRect(embellishment.left, embellishment.top, embellishment.width, embellishment.height));
  m_padWidget->setGeometry(PixelRect(pad.left, pad.top, pad.width, pad.height));
}

void IGlintraControl::PlaceShape(const Rect& shape) {
  m_shapeWidget->setGeometry(PixelRect(shape.left, shape.top, shape.width, shape.height));
}

void IGlintraControl::PlaceHandle(int index, double left, double top) {
  m_handleWidgets[size_t(index)]->move(Pixels(left), Pixels(top));
}

void IGlintraControl::ShowHandles(bool visible) {
  for (GlintraShape* handle : m_handleWidgets) handle->setVisible(visible);
}

void IGlintraControl::SetPadPointer(Pointer pointer) {
  if (pointer == kMovePointer) {
    m_padWidget->setCursor(Qt::SizeAllCursor);
  } else {
    // Without a cursor of its own the pad shows that of its parent.
    m_padWidget->unsetCursor();
  }
}

void IGlintraControl::ClearPad() { m_padWidget->Clear(); }

void IGlintraControl::DrawFrame(int32_t x1, int32_t y1, int32_t x2, int32_t y2) { m_padWidget->DrawFrame(x1, y1, x2, y2); }

void IGlintraControl::Message(const QString& text, const QString& title, uint32_t style) {
  qv::ui::Ui().MessageBox(this, text, title, style);
}

void IGlintraControl::Repaint() {
  // repaint() draws before it returns, unlike update(), so the model's current state is on the
  // screen when it goes on. A hidden control is left alone.
  if (!m_painting && isVisible()) repaint();
}

void IGlintraControl::ProcessEvents() {
  // Pending events can include input that calls back into the model, so the model must be ready
  // for that whenever it asks for this.
  if (!m_painting && m_built) QCoreApplication::processEvents();
}

// ---- the model's events ----

void IGlintraControl::ModelEvents::RegionOfInterestChanged(int16_t int_Left, int16_t int_Top, int16_t int_Width,
                                                           int16_t int_Height) {
  // The model's callbacks become signals of the control. Directly connected slots run to their end
  // before the model continues, and they may call the control again.
  emit m_control.RegionOfInterestChanged(int_Left, int_Top, int_Width, int_Height);
}

void IGlintraControl::ModelEvents::ThresholdValueChanged(int16_t int_ThresholdValue) {
  emit m_control.ThresholdValueChanged(int_ThresholdValue);
}

void IGlintraControl::ModelEvents::ReleaseConditionChanged(int16_t int_ReleaseCondition) {
  emit m_control.ReleaseConditionChanged(int_ReleaseCondition);
}

void IGlintraControl::ModelEvents::StoreReferenceImageNow() { emit m_control.StoreReferenceImageNow(); }

void IGlintraControl::ModelEvents::PersistedPropertyChanged(const QString& name) {
  // Only the name goes out; a host gets the value by saving through ExchangeProperties.
  emit m_control.PersistedPropertyChanged(name);
}
