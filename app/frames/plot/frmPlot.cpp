/*
 * Shows the PlotWindow model as Qt controls and feeds user input back into it. CreateWidget builds
 * the controls and keeps raw pointers to those that Sync() writes; handlers pass input to the
 * model, and where the display may change they call Sync() to copy the model back into the
 * controls. m_syncing marks that copy, so the slider and focus handlers do not take it for user
 * input. The model's places are in twips and are divided by kTwips on the way to pixels. The
 * distance text comes from the shared state of modMeasure, not from the model.
 */
#include "plot/frmPlot.h"

#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "AppState.h"
#include "DesktopKeys.h"
#include "CommonSlider.h"
#include "ComponentFactory.h"
#include "ControlRef.h"
#include "FormControls.h"
#include "QtText.h"
#include "filters/AsciiKeyFilter.h"
#include "misc/CorrectSlider.h"
#include "plot/PictorHistoControl.h"
#include "plot/modMeasure.h"

namespace {

constexpr int kTwips = qv::ui::ControlRef::TWIPS_PER_PIXEL;
constexpr int kWidth = 560;
// PictorHisto's place: the scale ticks stand at its edges (256 x 200).
constexpr QRect kPlot(60, 72, 256, 200);
constexpr int kPixelFrameWidth = 300;
// Left edges of the three value columns inside the pixel frame. The labels are 55 wide, so the
// step of 60 leaves 5 pixels between them, and the last one ends at 285 of the frame's 300.
constexpr std::array<int, 3> kValueColumns = {110, 170, 230};

using qv::ui::Q;

// With an index the label is one element of a control array, such as lblGray(1); std::nullopt is
// for a control that stands alone.
QLabel* Label(QWidget* parent, const QString& name, std::optional<int> index, const QString& caption, QRect place) {
  auto* label = new QLabel(caption, parent);
  qv::ui::NameControl(label, name, index);
  label->setGeometry(place);
  return label;
}

QPushButton* Button(QWidget* parent, const QString& name, QRect place) {
  auto* button = new QPushButton(parent);
  button->setObjectName(name);
  button->setGeometry(place);
  return button;
}

// A handler run on a widget event (a click on a label, the focus leaving).
class EventHandler : public QObject {
 public:
  // Callers pass the watched widget as the parent. installEventFilter() does not take ownership,
  // so this is what makes the filter live exactly as long as its widget.
  EventHandler(QObject* parent, QEvent::Type type, std::function<void()> handler)
      : QObject(parent), m_type(type), m_handler(std::move(handler)) {}

 protected:
  // The handler runs before the widget sees the event. The event is not swallowed, so a FocusOut
  // still reaches the line edit afterwards.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == m_type) m_handler();
    return QObject::eventFilter(watched, event);
  }

 private:
  QEvent::Type m_type;
  std::function<void()> m_handler;
};

}  // namespace

frmPlot::frmPlot() : WidgetForm("frmPlot") {}

// m_histo is declared after m_model and is therefore destroyed before it, so the model has to let
// go of the pointer first.
frmPlot::~frmPlot() {
  // The model's picture is gone with the widget.
  m_model.SetPictorHisto(nullptr);
}

std::unique_ptr<QWidget> frmPlot::CreateWidget() {
  auto widget = std::make_unique<QWidget>();
  widget->setWindowFlag(Qt::Window);
  widget->setFixedWidth(kWidth);
  QString message;
  QWidget* control = qv::platform::ComponentFactory::CreateControl("PICTORLib.Pictor", widget.get(), &message);
  // If the factory gives no control, a plain frame takes over its name and place, and the rest of
  // the window is built as usual.
  if (control == nullptr) control = new QFrame(widget.get());
  control->setObjectName("PictorHisto");
  control->setGeometry(kPlot);
  // The wrapper is made only for a control with a Histogram property. The substitute frame has
  // none, so the model then gets a null picture.
  m_histo = control->metaObject()->indexOfProperty("Histogram") >= 0 ? std::make_unique<PictorHistoControl>(control)
                                                                     : nullptr;
  m_model.SetPictorHisto(m_histo.get());

  m_histogram = new QCheckBox("Histogram", widget.get());
  m_histogram->setObjectName("chkHistogram");
  m_histogram->setGeometry(10, 8, 120, 22);
  // clicked, unlike toggled, is not emitted by setChecked(), so Sync() can set the box without
  // running this handler again.
  QObject::connect(m_histogram, &QCheckBox::clicked, m_histogram, [this](bool checked) {
    m_model.chkHistogram_Click(checked);
    Sync();
  });
  m_mean = new QCheckBox("mean of 5", widget.get());
  m_mean->setObjectName("chkPixelMean");
  m_mean->setGeometry(140, 8, 120, 22);
  // toggled also fires when Sync() sets the box, but then it merely writes back the value the
  // model already holds.
  QObject::connect(m_mean, &QCheckBox::toggled, m_mean, [this](bool checked) { m_model.chkPixelMean = checked; });

  MakeScale(widget.get());
  MakeMeasuring(widget.get());
  MakePixelFrame(widget.get());
  MakeColourControls(widget.get());
  return widget;
}

void frmPlot::MakeScale(QWidget* parent) {
  // The ticks get no geometry here; Sync() places and sizes them from the model's linVal.
  for (int i = 0; i < 3; ++i) {
    auto* tick = new QFrame(parent);
    qv::ui::NameControl(tick, "linVal", i);
    tick->setFrameShape(QFrame::NoFrame);
    tick->setAutoFillBackground(true);
    tick->setStyleSheet("background: black");
    m_ticks[static_cast<size_t>(i)] = tick;
  }
  const char* names[] = {"lblMin", "lblMed", "lblMax"};
  const char* captions[] = {"0", "128", "255"};
  for (size_t i = 0; i < 3; ++i) {
    // Only the size of 30 x 16 lasts: Sync() moves the label to its place from the model. A press
    // on any of the three labels runs the same model call.
    QLabel* label = Label(parent, names[i], std::nullopt, captions[i], QRect(0, 0, 30, 16));
    label->installEventFilter(new EventHandler(label, QEvent::MouseButtonPress, [this] {
      m_model.rasterLinien();
      Sync();
    }));
    m_scale[i] = label;
  }
}

void frmPlot::MakeMeasuring(QWidget* parent) {
  // This heading sits outside the pixel frame but shares m_headings with it; slot 4 has to match
  // the fifth entry of the headings list in Sync().
  m_headings[4] = Label(parent, "lblMeasure", std::nullopt, {}, QRect(10, 296, 80, 22));
  m_measure = new QLineEdit(parent);
  m_measure->setObjectName("txtMeasure");
  m_measure->setGeometry(100, 296, 90, 22);
  m_measure->installEventFilter(new AsciiKeyFilter(m_measure, [this](int16_t ascii) {
    const int16_t key = m_model.txtMeasure_KeyPress(ascii);
    // Enter (13) refreshes the window only after the key event has ended. m_measure is the timer's
    // context object, so nothing runs if the field is destroyed first.
    if (ascii == 13) QTimer::singleShot(0, m_measure, [this] { Sync(); });
    return key;
  }));
  m_measure->installEventFilter(new EventHandler(m_measure, QEvent::FocusOut, [this] {
    // Not while the window shows the model or goes.
    if (m_syncing || m_measure == nullptr) return;
    m_model.txtMeasure_LostFocus();
    Sync();
  }));
  // textEdited reports typing but not setText(), so a text written by Sync() does not come back
  // here. The shared text follows each edit, without waiting for Enter or the loss of focus.
  QObject::connect(m_measure, &QLineEdit::textEdited, m_measure,
                   [](const QString& text) { modMeasure::Measure().txtMeasure = text.toStdString(); });
  m_unit = new QLineEdit(parent);
  m_unit->setObjectName("txtUnit");
  m_unit->setGeometry(200, 296, 90, 22);
  m_unit->installEventFilter(
      new AsciiKeyFilter(m_unit, [this](int16_t ascii) { return m_model.txtUnit_KeyPress(ascii); }));
  // The unit is kept in the model, unlike the distance text, which lives in the shared measuring
  // state.
  QObject::connect(m_unit, &QLineEdit::textEdited, m_unit,
                   [this](const QString& text) { m_model.txtUnit = text.toStdString(); });
}

void frmPlot::MakePixelFrame(QWidget* parent) {
  m_pixelFrame = new QGroupBox(parent);
  m_pixelFrame->setObjectName("frmPixelValue");
  m_pixelFrame->setGeometry(8, PlotWindow::PIXEL_FRAME_TOP / kTwips, kPixelFrameWidth, 100);
  // Rows in use: 0 holds the position, 1 the column headings, 2 to 5 grey, red, green and blue.
  auto row = [](size_t index) { return PlotWindow::PIXEL_ROWS[index] / kTwips; };
  Label(m_pixelFrame, "lblPosXT", std::nullopt, "x:", QRect(10, row(0), 20, 18));
  m_posX = Label(m_pixelFrame, "lblPosX", std::nullopt, {}, QRect(30, row(0), 60, 18));
  Label(m_pixelFrame, "lblPosYT", std::nullopt, "y:", QRect(100, row(0), 20, 18));
  m_posY = Label(m_pixelFrame, "lblPosY", std::nullopt, {}, QRect(120, row(0), 60, 18));
  // These go to slots 1 to 3 of m_headings, as slot 0 is taken by lblGrayT. Sync() relies on that
  // order.
  const char* headings[] = {"lblPVact", "lblPVmin", "lblPVmax"};
  for (size_t c = 0; c < 3; ++c)
    m_headings[c + 1] = Label(m_pixelFrame, headings[c], std::nullopt, {}, QRect(kValueColumns[c], row(1), 55, 18));
  m_headings[0] = Label(m_pixelFrame, "lblGrayT", std::nullopt, {}, QRect(10, row(2), 90, 18));
  Label(m_pixelFrame, "lblRedT", std::nullopt, "red", QRect(10, row(3), 90, 18));
  Label(m_pixelFrame, "lblGreenT", std::nullopt, "green", QRect(10, row(4), 90, 18));
  Label(m_pixelFrame, "lblBlueT", std::nullopt, "blue", QRect(10, row(5), 90, 18));
  const char* arrays[] = {"lblGray", "lblRedChannel", "lblGreenChannel", "lblBlueChannel"};
  // The offset of 2 puts each channel beside its caption: blue is channel 3 and lands on row 5.
  // The order of the arrays must match the values list in Sync().
  for (size_t channel = 0; channel < 4; ++channel) {
    for (size_t c = 0; c < 3; ++c) {
      m_values[channel][c] = Label(m_pixelFrame, arrays[channel], static_cast<int>(c), {},
                                   QRect(kValueColumns[c], row(channel + 2), 55, 18));
    }
  }
}

void frmPlot::MakeColourControls(QWidget* parent) {
  // A common parent for names, sliders and factors lets Sync() show or hide them with a single
  // call.
  m_sliders = new QWidget(parent);
  m_sliders->setObjectName("picSliders");
  m_sliders->setGeometry(330, 72, 220, 150);
  const char* channels[] = {"red", "green", "blue"};
  for (size_t i = 0; i < 3; ++i) {
    // The groups start at 8, 56 and 104; the last slider ends at 104 + 18 + 24 = 146, just inside
    // the container's 150.
    const int top = 8 + 48 * static_cast<int>(i);
    Label(m_sliders, "lblColorName", static_cast<int>(i), channels[i], QRect(0, top, 40, 18));
    auto* slider = new qv::ui::CommonSlider(Qt::Horizontal, m_sliders);
    qv::ui::NameControl(slider, "sldColor", static_cast<int>(i));
    slider->setGeometry(0, top + 18, 160, 24);
    slider->SetSmallChange(1);
    slider->SetLargeChange(20);
    m_colour[i] = slider;
    m_factors[i] = Label(m_sliders, "lblColorFactor", static_cast<int>(i), {}, QRect(168, top + 20, 50, 18));
    const auto index = static_cast<int16_t>(i);
    QObject::connect(slider, &qv::ui::CommonSlider::Scroll, slider, [this, slider, index] {
      // Sync() sets range and value of the sliders. A signal sent during that would otherwise
      // change the model and start a nested Sync() halfway through the first.
      if (m_syncing) return;
      // sldColor_Scroll gets only the index, so the new value must be in the model before the
      // call. The Change and KeyDown handlers pass the slider itself.
      m_model.sldColor[static_cast<size_t>(index)].value = slider->Value();
      m_model.sldColor_Scroll(index);
      Sync();
    });
    QObject::connect(slider, &qv::ui::CommonSlider::Change, slider, [this, slider, index] {
      if (m_syncing) return;
      // The wrapper is a local object, so the model can use it only for the length of this call.
      QtSliderControl control(*slider);
      m_model.sldColor_Change(index, control);
      Sync();
    });
    QObject::connect(slider, &qv::ui::CommonSlider::KeyDown, slider, [this, slider, index](int key, int) {
      QtSliderControl control(*slider);
      m_model.sldColor_KeyDown(index, static_cast<int16_t>(key), control);
    });
  }
  // The order of the slots matters to Sync(), which assigns captions by index and ties the
  // visibility of slots 0 to 3 to the colour controls.
  m_buttons[0] = Button(parent, "cmdBayerWhite", QRect(330, 230, 105, 26));
  m_buttons[1] = Button(parent, "cmdBayerReset", QRect(445, 230, 105, 26));
  m_buttons[2] = Button(parent, "cmdAssign", QRect(330, 324, 105, 26));
  m_buttons[3] = Button(parent, "cmdOK", QRect(330, 356, 105, 26));
  m_buttons[4] = Button(parent, "cmdClose", QRect(330, 388, 105, 26));
  qv::ui::MarkCancelButton(*m_buttons[4]);  // Esc closes the dialog
  // The one button caption that does not come from the model; Sync() has a null entry for this
  // slot and leaves the text alone.
  m_buttons[3]->setText("OK");
  // Wraps a handler so that the window is refreshed after it. The returned lambda owns its copy of
  // the handler and stays valid when this method has ended.
  auto synced = [this](std::function<void()> handler) {
    return [this, handler = std::move(handler)] {
      handler();
      Sync();
    };
  };
  QObject::connect(m_buttons[0], &QPushButton::clicked, m_buttons[0],
                   synced([this] { m_model.cmdBayerWhite_Click(); }));
  QObject::connect(m_buttons[1], &QPushButton::clicked, m_buttons[1],
                   synced([this] { m_model.cmdBayerReset_Click(); }));
  QObject::connect(m_buttons[2], &QPushButton::clicked, m_buttons[2], synced([this] { m_model.cmdAssign_Click(); }));
  // OK and Close are not wrapped in synced, because the window is about to go. Their unload is
  // deferred so that the clicked button outlives its own signal.
  QObject::connect(m_buttons[3], &QPushButton::clicked, m_buttons[3], [this] {
    m_model.cmdOK_Click();
    QTimer::singleShot(0, [this] { Unload(); });
  });
  QObject::connect(m_buttons[4], &QPushButton::clicked, m_buttons[4], [this] {
    m_model.cmdClose_Click();
    QTimer::singleShot(0, [this] { Unload(); });
  });
}

// The model is loaded before the controls read from it.
void frmPlot::OnLoad() {
  m_model.Form_Load(this);
  Sync();
}

void frmPlot::OnUnload() {
  // Form_Unload comes first, while the model still has its picture. The model then drops the
  // pointer before m_histo is freed, so it never points to a destroyed wrapper.
  m_model.Form_Unload();
  m_model.SetPictorHisto(nullptr);
  m_histo.reset();
  m_histogram = m_mean = nullptr;
  m_pixelFrame = nullptr;
  m_posX = m_posY = nullptr;
  m_values = {};
  m_headings = {};
  m_sliders = nullptr;
  m_colour = {};
  m_factors = {};
  m_buttons = {};
  m_ticks = {};
  m_scale = {};
  // A null m_measure is what Sync() and the FocusOut handler test to find that the controls are
  // gone.
  m_measure = m_unit = nullptr;
}

void frmPlot::DispPixelValueAtMousePos(int32_t x, int32_t y, bool mean) {
  m_model.DispPixelValueAtMousePos(x, y, mean);
  Sync();
}

void frmPlot::RefreshPictorHisto() {
  try {
    m_model.PictorHisto().Refresh();
  } catch (const std::exception&) {
    // A plot that fails to paint leaves the window as it is.
  }
}

// The length goes to the shared measuring state, which formats the text; Sync() then brings that
// text into txtMeasure.
void frmPlot::SetMeasurePixelDistance(int32_t pixels) {
  modMeasure::SetMeasurePixelDistance(pixels);
  Sync();
}

// Copies the whole model into the controls and can be called at any time on the user-interface
// thread: without a loaded widget or after OnUnload() it does nothing.
void frmPlot::Sync() {
  if (!IsLoaded() || m_measure == nullptr) return;
  m_syncing = true;
  const PlotWindow& m = m_model;
  Widget()->setFixedHeight(m.formHeight / kTwips);
  m_histogram->setChecked(m.chkHistogram);
  m_histogram->setVisible(m.chkHistogramVisible);
  m_mean->setChecked(m.chkPixelMean);
  m_mean->setVisible(m.chkPixelMeanVisible);
  m_pixelFrame->setTitle(Q(m.frmPixelValueCaption));
  m_pixelFrame->setFixedHeight(m.frmPixelValueHeight / kTwips);
  m_posX->setText(Q(m.lblPosX));
  m_posY->setText(Q(m.lblPosY));
  const std::array<const std::array<std::string, 3>*, 4> values = {&m.lblGray, &m.lblRedChannel, &m.lblGreenChannel,
                                                                   &m.lblBlueChannel};
  for (size_t channel = 0; channel < 4; ++channel)
    for (size_t c = 0; c < 3; ++c) m_values[channel][c]->setText(Q((*values[channel])[c]));
  const std::string* headings[] = {&m.lblGrayTCaption, &m.lblPVactCaption, &m.lblPVminCaption, &m.lblPVmaxCaption,
                                   &m.lblMeasureCaption};
  for (size_t i = 0; i < 5; ++i) m_headings[i]->setText(Q(*headings[i]));

  m_sliders->setVisible(m.colourControlsVisible);
  for (size_t i = 0; i < 3; ++i) {
    // The range goes in before the value, so that the value meets the model's current limits and
    // not the previous ones.
    m_colour[i]->SetMin(m.sldColor[i].min);
    m_colour[i]->SetMax(m.sldColor[i].max);
    m_colour[i]->SetValue(m.sldColor[i].value);
    m_factors[i]->setText(Q(m.lblColorFactor[i]));
  }
  const std::string* captions[] = {&m.cmdBayerWhiteCaption, &m.cmdBayerResetCaption, &m.cmdAssignCaption, nullptr,
                                   &m.cmdCloseCaption};
  for (size_t i = 0; i < 5; ++i) {
    if (captions[i] != nullptr) m_buttons[i]->setText(Q(*captions[i]));
    // The close button, slot 4, is left out and stays visible when the colour controls are hidden.
    if (i < 4) m_buttons[i]->setVisible(m.colourControlsVisible);
  }
  for (size_t i = 0; i < 3; ++i) {
    const PlotWindow::Tick& t = m.linVal[i];
    // A horizontal line has y1 equal to y2 and so a height of 0, which would make the frame
    // invisible; the lower limit keeps it 1 pixel thick.
    m_ticks[i]->setGeometry(t.x1 / kTwips, t.y1 / kTwips, std::max(1, (t.x2 - t.x1) / kTwips),
                            std::max(1, (t.y2 - t.y1) / kTwips));
  }
  const PlotWindow::LabelPlace* places[] = {&m.lblMin, &m.lblMed, &m.lblMax};
  for (size_t i = 0; i < 3; ++i) m_scale[i]->move(places[i]->left / kTwips, places[i]->top / kTwips);

  // While the user is in the field, an unchanged text is not set again, because setText() would
  // move the cursor to the end and clear the undo history.
  if (!m_measure->hasFocus() || m_measure->text() != Q(modMeasure::Measure().txtMeasure))
    m_measure->setText(Q(modMeasure::Measure().txtMeasure));
  if (m_unit->text() != Q(m.txtUnit)) m_unit->setText(Q(m.txtUnit));
  m_syncing = false;
}
