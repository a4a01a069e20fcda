/*
 * Shows a picture or a histogram in a Qt widget with regions and lines that the mouse can change.
 * Pixels live in the image store, zoom and pan in the view, and drags in the tracker, which gets a
 * fresh context for each mouse event and reports back through TrackerEvents as signals. Setters
 * mostly follow one path: end a drag, change the state, lay out again, repaint if allowed, then
 * signal. A control may plot another control's image, so a list of live controls and one
 * process-wide lock protect that access.
 */
#include "Pictor.h"

#include <QMetaProperty>
#include <QPainter>
#include <QPaintEvent>
#include <QMouseEvent>
#include <QMoveEvent>
#include <QResizeEvent>
#include <QStringList>
#include <algorithm>
#include <cstring>
#include <vector>

#include "CPictorException.h"
#include "OleColour.h"
#include "PictorAboutBox.h"

namespace {

using Guard = std::lock_guard<std::recursive_mutex>;

// The live controls of the process: each adds itself when made and removes
// itself when destroyed. User-interface thread, but locked all the same.
std::mutex& LiveLock() {
  // A local static is built on first use, so the order in which source files are initialised does
  // not matter.
  static std::mutex lock;
  return lock;
}

// The list does not own the controls, and callers must hold LiveLock. No code here takes
// PictorLock while holding LiveLock, and keeping that order avoids a deadlock.
std::vector<const Pictor*>& LiveControls() {
  static std::vector<const Pictor*> controls;
  return controls;
}

enum PictureMode { kColourPicture, kBayerPicture, kGreyPicture };

// The persistent properties: stored name and property, in the order of
// exchange.
struct PersistentProperty {
  const char* stored;
  const char* property;
};
// The second name is looked up at run time. A misspelt one still compiles, but QObject::property
// then returns an invalid value. Loading follows this order, so a later setter sees the effect of
// earlier ones.
constexpr PersistentProperty kPersistent[] = {
    {"BGColor", "BackColor"},
    {"InfotextBGColor", "InfotextBackground"},
    {"InfotextTextColor", "InfotextColor"},
    {"InfotextVisible", "InfotextVisible"},
    {"Histogram", "Histogram"},
    {"HistogramLines", "HistogramLines"},
    {"HistogramMode", "HistogramMode"},
    {"BayerFilterStart", "BayerFilterStart"},
    {"BayerFilterMethod", "BayerFilterMethod"},
    {"BufferFillMode", "BufferFillMode"},
    {"Brightness", "DisplayBrightness"},
    {"BasicBrightness", "DisplayBasicBrightness"},
    {"Contrast", "DisplayContrast"},
    {"ContrastBase", "DisplayContrastBase"},
    {"WaitCursorEnabled", "WaitCursorEnabled"},
    {"FastZoomedMove", "FastZoomedMove"},
    {"HandleMouse", "HandleMouse"},
    {"DropFileEnabled", "DropFileEnabled"},
    {"FitWin", "ViewFitWin"},
    {"Flip", "ViewFlip"},
    {"Zoom", "ViewZoom"},
    {"Paint", "Paint"},
};

// Sizes are computed in 64 bits and capped here. 70000 bytes by 40000 rows is 2800000000, which is
// returned as 2147483647 instead of a negative number.
int32_t SaturatedSize(int64_t size) { return size > INT32_MAX ? INT32_MAX : int32_t(size); }

}  // namespace

// One lock for all controls, because one may draw from the image of another. It must be recursive:
// SetBayerFactors repaints while holding it, and PaintHistogram then takes it again on the same
// thread.
std::recursive_mutex& PictorLock() {
  static std::recursive_mutex lock;
  return lock;
}

// Only compares addresses and does not follow the pointer, so the pointer of a destroyed control
// may be passed in.
bool PictorIsLive(const Pictor* control) {
  std::lock_guard<std::mutex> lock(LiveLock());
  const auto& controls = LiveControls();
  return std::find(controls.begin(), controls.end(), control) != controls.end();
}

// The program identifier has no influence on what is made. A parent widget takes ownership;
// without one, the caller must delete the control.
QWidget* QvCreateControl(const char* progId, QWidget* parent) {
  (void)progId;
  return new Pictor(parent);
}

namespace {

// The system cursors by shape index.
constexpr Qt::CursorShape kCursorShapes[] = {
    Qt::ArrowCursor,     Qt::WaitCursor,    Qt::SizeAllCursor, Qt::CrossCursor,  Qt::WhatsThisCursor,
    Qt::IBeamCursor,     Qt::SizeBDiagCursor, Qt::SizeVerCursor, Qt::SizeFDiagCursor, Qt::SizeHorCursor,
    Qt::UpArrowCursor,   Qt::BusyCursor,    Qt::ForbiddenCursor,
};

// Red is in the lowest byte: 0x00FF8000 gives red 0, green 128 and blue 255. The top byte is
// ignored.
QColor FromColourRef(uint32_t colour) {
  return QColor(int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF));
}

}  // namespace

Pictor::Pictor(QWidget* parent)
    : QWidget(parent), m_cursor([this](int32_t shape) { setCursor(kCursorShapes[shape]); }) {
  setObjectName(QStringLiteral("Pictor"));
  // Qt no longer clears the background, so painting has to cover the whole widget. That is why
  // PaintPicture fills the strips around the image.
  setAttribute(Qt::WA_OpaquePaintEvent);
  // Every move reaches the control, with or without a button held.
  setMouseTracking(true);
  m_backColor = TranslateOleColour(kAppWorkspaceColour);
  // A control plots its own image until SetHistogramSource names another one.
  m_histogramSource = this;
  std::lock_guard<std::mutex> lock(LiveLock());
  LiveControls().push_back(this);
}

Pictor::~Pictor() {
  // The drag ends first, while the view and the objects it refers to still exist.
  EndDrag(true);
  {
    // Another control may be plotting from this image, so it is released under the shared lock.
    Guard guard(PictorLock());
    m_image.Reset();
  }
  std::lock_guard<std::mutex> lock(LiveLock());
  auto& controls = LiveControls();
  controls.erase(std::remove(controls.begin(), controls.end(), this), controls.end());
}

void Pictor::ClearLastError() {
  m_errorCode = 0;
  m_errorDescription.clear();
}

// Keeps only the latest error and does not throw. The calls here do not clear it on success, so it
// stays until ClearLastError or the next error.
void Pictor::Raise(uint32_t code, const QString& description) {
  m_errorCode = code;
  m_errorDescription = description;
}

// With Paint off in user mode, changes are stored but not drawn. Design mode ignores that switch.
// repaint() draws before it returns, so the caller's state must be complete by now.
void Pictor::RepaintRule() {
  if (m_paint || !m_userMode) repaint();
}

// For setters that alter the image store. The lock is released before the repaint, so other
// threads are not held up by the drawing.
void Pictor::ChangeStore(const std::function<void()>& change) {
  {
    Guard guard(PictorLock());
    change();
  }
  m_modified = true;
  RepaintRule();
}

void Pictor::EmitSourceChanged() {
  const CImage::Source& source = m_image.SourceInfo();
  const qintptr image = GetImagePointer();
  const int width = GetImageWidth(), height = GetImageHeight(), bits = GetImageBits();
  // Without a separate source buffer, the displayed image is reported in both places.
  if (source.address != nullptr) {
    emit SourceChanged(reinterpret_cast<qintptr>(source.address), source.width, source.height, source.depth, image,
                       width, height, bits);
  } else {
    emit SourceChanged(image, width, height, bits, image, width, height, bits);
  }
}

void Pictor::EndDrag(bool full) { m_tracker.EndDrag(full); }

// Gives the view the present sizes of widget and image. It has to run after either changes, or
// painting and mouse positions would use the old geometry.
void Pictor::Layout() {
  PictorView::Geometry geometry;
  geometry.clientWidth = width();
  geometry.clientHeight = height();
  geometry.imageWidth = m_image.DisplayWidth();
  geometry.imageRows = m_image.DisplayHeight();
  // An empty image has no info rows, even if text has been set.
  geometry.infoRows = m_image.DisplayHeight() > 0 ? m_image.DisplayInfoRows() : 0;
  m_view.SetGeometry(geometry);
}

void Pictor::ClampObjects() {
  const int width = GetImageWidth(), rows = GetImageHeight();
  // Without an image there are no bounds. Clamping to an empty rectangle would spoil the objects
  // before the next picture arrives.
  if (width <= 0 || rows <= 0) return;
  const PictorRect bounds{0, 0, width, rows};
  for (const auto& roi : m_regions) roi->Clamp(bounds);
  for (const auto& line : m_lines) line->Clamp(bounds);
}

void Pictor::DrawObjects(QPainter& painter) {
  const double z = m_view.Zoom();
  const int32_t x0 = m_view.ImageRect().left, y0 = m_view.ImageRect().top;
  // Lines are drawn after regions and so lie on top. The last argument marks the object under the
  // mouse.
  for (const auto& roi : m_regions) roi->Draw(painter, z, x0, y0, roi->Id() == m_tracker.HoveredRoi());
  for (const auto& line : m_lines) line->Draw(painter, z, x0, y0, line->Id() == m_tracker.HoveredLine());
}

void Pictor::paintEvent(QPaintEvent* event) {
  (void)event;
  QPainter painter(this);
  if (!m_userMode) {
    PaintDesignMode(painter);
    return;
  }
  if (m_histogram) {
    PaintHistogram(painter);
  } else {
    PaintPicture(painter);
  }
  // Sent while the painter is active, so a handler can draw over the picture. The painter lives on
  // this stack frame, so the pointer must not be kept after the signal.
  emit Drawing(reinterpret_cast<qintptr>(&painter));
  // Ended before the Paint signal, whose handlers find the drawing finished.
  painter.end();
  emit Paint();
}

// The image rectangle excludes its right and bottom edges, whereas QRect built from two points
// includes both, hence the minus ones. In a control 200 wide with the image from 50 to 150, the
// side strips are 0 to 49 and 150 to 199.
void Pictor::PaintPicture(QPainter& painter) {
  const QColor back = FromColourRef(m_backColor);
  const PictorRect& image = m_view.ImageRect();
  const int w = width(), h = height();
  // The four strips of the bounds outside the image rectangle.
  const QRect strips[] = {
      QRect(QPoint(0, 0), QPoint(image.left - 1, h - 1)),
      QRect(QPoint(image.right, 0), QPoint(w - 1, h - 1)),
      QRect(QPoint(image.left, 0), QPoint(image.right - 1, image.top - 1)),
      QRect(QPoint(image.left, image.bottom), QPoint(image.right - 1, h - 1)),
  };
  for (const QRect& strip : strips) {
    // An image that reaches or passes the edge gives a strip of zero or negative size, which is
    // skipped.
    if (strip.width() > 0 && strip.height() > 0) painter.fillRect(strip, back);
  }
  // Only the visible part is stretched, so a high zoom does not scale pixels outside the control.
  const PictorRect region = m_view.VisibleRegion();
  m_image.StretchToDC(painter, m_view.Destination(region), region);
  if (GetImageWidth() > 0 && GetImageHeight() > 0) DrawObjects(painter);
}

void Pictor::PaintHistogram(QPainter& painter) {
  const PictorRect bounds{0, 0, width(), height()};
  Pictor* source = m_histogramSource;
  // The source may have been destroyed since it was set, so it is checked before anything is read
  // through it.
  if (!PictorIsLive(source)) {
    m_image.DrawEmptyPlot(painter, bounds);
    return;
  }
  // From the look-up of the area to the end of the drawing under the lock.
  Guard guard(PictorLock());
  PictorRect area;
  // In line mode the rectangle's four fields carry the two end points, not a normalised area.
  if (m_histogramMode == HISTOGRAM_LINE) {
    const CLinePt* line = FindObject(source->m_lines, m_histogramLine);
    if (line == nullptr) {
      m_image.DrawEmptyPlot(painter, bounds);
      return;
    }
    // Region 0 stands for the whole image. An unknown region or line number gives an empty plot.
    area = PictorRect{line->X1(), line->Y1(), line->X2(), line->Y2()};
  } else if (m_histogramRoi == 0) {
    area = PictorRect{0, 0, source->GetImageWidth(), source->GetImageHeight()};
  } else {
    const CRoi* roi = FindObject(source->m_regions, m_histogramRoi);
    if (roi == nullptr) {
      m_image.DrawEmptyPlot(painter, bounds);
      return;
    }
    area = roi->Rect();
  }
  // Qt does not support exceptions leaving an event handler, so a failure ends as an empty plot.
  try {
    source->m_image.DrawHistogram(painter, bounds, area, m_histogramMode, m_image);
  } catch (const CPictorException&) {
    m_image.DrawEmptyPlot(painter, bounds);
  }
}

void Pictor::PaintDesignMode(QPainter& painter) {
  QStringList lines;
  QColor fill, text;
  if (x() >= 0 && y() >= 0) {
    fill = FromColourRef(m_backColor);
    const int r = fill.red(), g = fill.green(), b = fill.blue();
    // White text needs a dark fill: each part below 209 and the sum below 256. (100, 100, 50) sums
    // to 250 and gets white, (100, 100, 56) sums to 256 and gets black, and (0, 0, 210) gets black
    // because of its blue.
    text = r < 209 && g < 209 && b < 209 && r + g + b < 256 ? Qt::white : Qt::black;
    lines << windowTitle() << QString::asprintf("%s %d.%d", "Pictor Version", 1, 0) << QString();
  } else {
    fill = QColor(255, 128, 128);
    text = QColor(0, 0, 64);
    lines << QString::fromUtf8("Left < 0 oder Top < 0 nicht erlaubt in Visual Basic!")
          << QString::fromUtf8("Es ergeben sich Fehler bei der Ausgabe!")
          << QString::fromUtf8("MFC und Visaul Basic arbeiten hier nicht richtig zusammen.");
  }
  painter.fillRect(rect(), fill);
  painter.setPen(text);
  painter.setBackgroundMode(Qt::TransparentMode);
  for (int i = 0; i < lines.size(); ++i) {
    // Rows are 20 pixels apart, so the third starts at 45. The width is kept at 1 or more in a
    // very narrow control.
    painter.drawText(QRect(5, 5 + 20 * i, std::max(width() - 5, 1), 20), Qt::AlignLeft | Qt::AlignTop, lines[i]);
  }
}

void Pictor::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The drag is finished against the old geometry, before Layout replaces it.
  EndDrag(true);
  Layout();
}

void Pictor::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  EndDrag(true);
  Layout();
}

void Pictor::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // The title is part of the design-mode picture, so a new one must be drawn at once.
  if (event->type() == QEvent::WindowTitleChange) repaint();
}

namespace {

int ButtonOf(Qt::MouseButton button) {
  switch (button) {
    case Qt::LeftButton:
      return MouseTracker::kLeft;
    case Qt::RightButton:
      return MouseTracker::kRight;
    case Qt::MiddleButton:
      return MouseTracker::kMiddle;
    default:
      // 0 marks a button that is not handled; the press and release handlers then drop the event.
      return 0;
  }
}

int ButtonsOf(Qt::MouseButtons buttons) {
  return (buttons & Qt::LeftButton ? MouseTracker::kLeft : 0) | (buttons & Qt::RightButton ? MouseTracker::kRight : 0) |
         (buttons & Qt::MiddleButton ? MouseTracker::kMiddle : 0);
}

// Shift counts 1, Control 2 and Alt 4, so Control with Alt gives 6.
int ShiftOf(Qt::KeyboardModifiers modifiers) {
  return (modifiers & Qt::ShiftModifier ? 1 : 0) | (modifiers & Qt::ControlModifier ? 2 : 0) |
         (modifiers & Qt::AltModifier ? 4 : 0);
}

}  // namespace

// Built anew for each mouse event, so a setting changed between two events takes effect on the
// next one.
MouseTracker::Context Pictor::TrackerContext() {
  MouseTracker::Context context{m_view, m_regions, m_lines};
  context.handleMouse = m_handleMouse;
  context.histogram = m_histogram;
  context.fastZoomedMove = m_fastZoomedMove;
  context.handleLinePt = m_handleLinePt;
  return context;
}

void Pictor::mousePressEvent(QMouseEvent* event) {
  const int button = ButtonOf(event->button());
  if (button == 0) return;
  MouseTracker::Context context = TrackerContext();
  const QPoint point = event->position().toPoint();
  m_tracker.Press(context, point.x(), point.y(), button, ShiftOf(event->modifiers()));
}

// Qt sends a double click in place of the second press. Passing it on as a press gives the
// following release its partner.
void Pictor::mouseDoubleClickEvent(QMouseEvent* event) { mousePressEvent(event); }

void Pictor::mouseMoveEvent(QMouseEvent* event) {
  MouseTracker::Context context = TrackerContext();
  const QPoint point = event->position().toPoint();
  // Mouse tracking is on, so this also runs with no button held. The button mask is then 0.
  m_tracker.Move(context, point.x(), point.y(), ButtonsOf(event->buttons()), ShiftOf(event->modifiers()));
}

void Pictor::mouseReleaseEvent(QMouseEvent* event) {
  const int button = ButtonOf(event->button());
  if (button == 0) return;
  MouseTracker::Context context = TrackerContext();
  const QPoint point = event->position().toPoint();
  m_tracker.Release(context, point.x(), point.y(), button, ShiftOf(event->modifiers()));
}

// The tracker works with int, the signals with short, hence the casts here and in the handlers
// below.
void Pictor::TrackerEvents::MouseDown(int button, int shift, int32_t x, int32_t y) {
  emit m_control.MouseDown(short(button), short(shift), x, y);
}
void Pictor::TrackerEvents::MouseMove(int buttons, int shift, int32_t x, int32_t y) {
  emit m_control.MouseMove(short(buttons), short(shift), x, y);
}
void Pictor::TrackerEvents::MouseUp(int button, int shift, int32_t x, int32_t y) {
  emit m_control.MouseUp(short(button), short(shift), x, y);
}
void Pictor::TrackerEvents::RoiMouseDown(int32_t roi, int button, int shift, int32_t x, int32_t y) {
  emit m_control.RoiMouseDown(roi, short(button), short(shift), x, y);
}
void Pictor::TrackerEvents::RoiMouseMove(int32_t roi, int buttons, int shift, int32_t x, int32_t y) {
  emit m_control.RoiMouseMove(roi, short(buttons), short(shift), x, y);
}
void Pictor::TrackerEvents::RoiMouseUp(int32_t roi, int button, int shift, int32_t x, int32_t y) {
  emit m_control.RoiMouseUp(roi, short(button), short(shift), x, y);
}
void Pictor::TrackerEvents::LinePtMouseDown(int32_t line, int button, int shift, int32_t x, int32_t y) {
  emit m_control.LinePtMouseDown(line, short(button), short(shift), x, y);
}
void Pictor::TrackerEvents::LinePtMouseMove(int32_t line, int buttons, int shift, int32_t x, int32_t y) {
  emit m_control.LinePtMouseMove(line, short(buttons), short(shift), x, y);
}
void Pictor::TrackerEvents::LinePtMouseUp(int32_t line, int button, int shift, int32_t x, int32_t y) {
  emit m_control.LinePtMouseUp(line, short(button), short(shift), x, y);
}
void Pictor::TrackerEvents::MouseMoveUnder(int32_t x, int32_t y) { emit m_control.MouseMoveUnder(x, y); }
void Pictor::TrackerEvents::RoiChanged(const CRoi& roi) {
  const PictorRect& r = roi.Rect();
  // A region is reported as position and size, a line as its two end points.
  emit m_control.RoiChanged(roi.Id(), r.left, r.top, r.Width(), r.Height());
}
void Pictor::TrackerEvents::LinePtChanged(const CLinePt& line) {
  emit m_control.LinePtChanged(line.Id(), line.X1(), line.Y1(), line.X2(), line.Y2());
}
void Pictor::TrackerEvents::ImageMoved() { emit m_control.ImageMoved(m_control.GetViewCX(), m_control.GetViewCY()); }
// Draws directly and not through RepaintRule, so dragging stays visible with Paint off.
void Pictor::TrackerEvents::Repaint() { m_control.repaint(); }
void Pictor::TrackerEvents::SetCursorShape(int shape) { m_control.SetCursorShape(shape); }
// SetViewCenter ends the drag, so this call comes back into the tracker through EndDrag.
void Pictor::TrackerEvents::Recentre() { m_control.SetViewCenter(true); }
void Pictor::TrackerEvents::Confine(bool on) {
  // Qt can grab the mouse only for a visible widget. The release checks the present grabber, so a
  // grab held by another widget is left alone.
  if (on && m_control.isVisible()) {
    m_control.grabMouse();
  } else if (!on && QWidget::mouseGrabber() == &m_control) {
    m_control.releaseMouse();
  }
}

void Pictor::SetUserMode(bool user) {
  m_userMode = user;
  repaint();
}

// ---- persistent properties ----

void Pictor::ExchangeProperties(QVariantMap& map, bool load) {
  for (const PersistentProperty& entry : kPersistent) {
    // The present value is read first, so on loading a name missing from the map keeps its
    // setting.
    QVariant value = property(entry.property);
    const QString stored = QString::fromLatin1(entry.stored);
    if (load) {
      const auto found = map.constFind(stored);
      if (found != map.constEnd()) value = *found;
    } else {
      map.insert(stored, value);
    }
    // Runs in both directions: saving also passes each value through its setter again.
    setProperty(entry.property, value);
  }
}

// ---- properties ----

bool Pictor::GetViewCenter() const { return m_view.Centred(); }

void Pictor::SetViewCenter(bool center) {
  m_modified = true;
  // False only marks the control as modified; the pan stays as it is.
  if (!center) return;
  EndDrag(true);
  m_view.ZeroPan();
  Layout();
  emit ImageMoved(GetViewCX(), GetViewCY());
  // A handler of ImageMoved may have changed the view, so it is laid out again before drawing.
  Layout();
  RepaintRule();
}

void Pictor::SetPaint(bool paint) {
  EndDrag(false);
  m_paint = paint;
  m_modified = true;
  // The flag is already set here, so switching painting on shows all changes held back until now.
  RepaintRule();
}

void Pictor::SetViewZoom(double zoom) {
  bool moved = false;
  if (!m_userMode) {
    // Design mode only stores the value. User mode needs a current layout first, because the
    // change of zoom works on it.
    m_view.StoreViewZoom(zoom);
  } else {
    EndDrag(true);
    Layout();
    moved = m_view.ChangeViewZoom(zoom);
  }
  RepaintRule();
  // Sent after the repaint and only if the zoom shifted the image.
  if (moved) emit ImageMoved(GetViewCX(), GetViewCY());
  m_modified = true;
}

// The result points to a member that the next call of this method or of GetlpSourceImageBox
// overwrites. Callers copy what they want to keep, and must not use it after the control is gone.
qintptr Pictor::GetlpImageBox() {
  FillImageBox(false);
  return reinterpret_cast<qintptr>(&m_imageBox);
}

qintptr Pictor::GetlpSourceImageBox() {
  FillImageBox(true);
  return reinterpret_cast<qintptr>(&m_imageBox);
}

void Pictor::FillImageBox(bool source) {
  const CImage::Source& info = m_image.SourceInfo();
  // When there is no source buffer, a request for the source gets the displayed image instead.
  // That one counts its height with the info rows.
  if (source && info.address != nullptr) {
    m_imageBox = IMAGEBOX{0, info.width, info.height, info.rowSize, info.depth, const_cast<uint8_t*>(info.address)};
  } else {
    m_imageBox = IMAGEBOX{0, GetImageWidth(), GetImageFullHeight(), m_image.DisplayRowSize(), GetImageBits(),
                          m_image.DisplayBits()};
  }
}

void Pictor::SetViewFlip(bool flip) {
  ChangeStore([&] { m_image.SetViewFlip(flip); });
}

void Pictor::SetBayerFilterStart(int start) {
  ChangeStore([&] { m_image.SetBayerFilterStart(start); });
}

void Pictor::SetInfotextColor(uint colour) {
  m_image.InfoText().SetTextColour(TranslateOleColour(colour));
  // The text rows must be drawn again in the store before the repaint, or the old colour would
  // still show.
  m_image.UpdateInfoText();
  m_modified = true;
  RepaintRule();
}

void Pictor::SetInfotextVisible(bool visible) {
  // Listeners are told first, because showing or hiding the text can change the store and make
  // pointers they hold invalid.
  emit BeforeSourceChanging();
  try {
    Guard guard(PictorLock());
    if (visible != m_image.InfoText().Visible()) m_image.SetInfoTextVisible(visible);
    Layout();
  } catch (const CPictorException& error) {
    Raise(kStoreFailure, QString::fromStdString(error.Description()));
    // On failure the control is neither marked modified nor repainted, and SourceChanged is not
    // sent.
    return;
  }
  m_modified = true;
  RepaintRule();
  EmitSourceChanged();
}

void Pictor::SetDisplayContrast(double contrast) {
  ChangeStore([&] { m_image.SetContrast(contrast); });
}

void Pictor::SetDisplayBrightness(double brightness) {
  ChangeStore([&] { m_image.SetBrightness(brightness); });
}

int Pictor::GetViewCX() const { return m_view.ViewCX(); }
int Pictor::GetViewCY() const { return m_view.ViewCY(); }

void Pictor::SetViewCX(int x) {
  EndDrag(true);
  m_view.SetViewCX(x);
  Layout();
  RepaintRule();
  // Reports the position read back from the view, not the argument, so listeners get what is
  // really in effect.
  emit ImageMoved(GetViewCX(), GetViewCY());
  m_modified = true;
}

void Pictor::SetViewCY(int y) {
  EndDrag(true);
  m_view.SetViewCY(y);
  Layout();
  RepaintRule();
  emit ImageMoved(GetViewCX(), GetViewCY());
  m_modified = true;
}

void Pictor::SetViewFitWin(bool fit) {
  EndDrag(true);
  m_view.SetFitWin(fit);
  Layout();
  RepaintRule();
  m_modified = true;
}

void Pictor::SetHistogram(bool histogram) {
  // Only switching the histogram on ends a drag, since the picture being dragged disappears.
  if (histogram) EndDrag(true);
  m_histogram = histogram;
  m_image.SetHistogram(histogram);
  m_modified = true;
  RepaintRule();
}

void Pictor::SetHistogramRoi(int roi) {
  // The number is not checked here. PaintHistogram looks it up at each drawing, so the region may
  // be added later.
  m_histogramRoi = roi;
  m_modified = true;
  RepaintRule();
}

void Pictor::SetHistogramMode(int mode) {
  if (mode < HISTOGRAM_GREY || mode > HISTOGRAM_LINE) {
    // A value out of range leaves the old mode in place and only records an error.
    Raise(kInvalidArgument, QStringLiteral("Unbekannter Histogram-Mode!"));
    return;
  }
  m_histogramMode = mode;
  m_modified = true;
  // The mode has no effect on the picture view, so nothing is drawn while that is showing.
  if (m_histogram) RepaintRule();
}

void Pictor::SetHistogramSource(qintptr source) {
  const auto* control = reinterpret_cast<const Pictor*>(source);
  // Null or the pointer of a control that no longer exists selects this control. The check comes
  // before any use of the pointer.
  m_histogramSource = control != nullptr && PictorIsLive(control) ? const_cast<Pictor*>(control) : this;
  m_modified = true;
  RepaintRule();
}

void Pictor::SetHistogramLine(int line) {
  m_histogramLine = line;
  m_modified = true;
  RepaintRule();
}

void Pictor::SetHistogramLines(int lines) {
  if (lines < HL_NONE || lines > HL_GREYREDGREENBLUE) {
    Raise(kInvalidArgument, QStringLiteral("Ungültige Linie(n)!"));
    return;
  }
  m_image.SetHistogramLines(lines);
  m_modified = true;
  RepaintRule();
}

void Pictor::SetDisplayContrastBase(int base) {
  // Clamped before the cast to a byte: 300 becomes 254 and not 44, and 0 becomes 1.
  ChangeStore([&] { m_image.SetContrastBase(uint8_t(std::clamp(base, 1, 254))); });
}

void Pictor::SetHandleMouse(bool handle) {
  m_handleMouse = handle;
  m_modified = true;
}

void Pictor::SetBufferFillMode(int mode) {
  if (mode < BFM_MANUAL || mode > BFM_REGIONONDEMAND) {
    Raise(kInvalidArgument, QStringLiteral("Ungültiger BufferFillMode!"));
    return;
  }
  ChangeStore([&] { m_image.SetBufferFillMode(mode); });
}

void Pictor::SetInfotextBackground(uint colour) {
  m_image.InfoText().SetBackground(TranslateOleColour(colour));
  m_image.UpdateInfoText();
  m_modified = true;
  RepaintRule();
}

void Pictor::SetBackColor(uint colour) {
  m_backColor = TranslateOleColour(colour);
  RepaintRule();
  m_modified = true;
}

void Pictor::SetDisplayBasicBrightness(double brightness) {
  ChangeStore([&] { m_image.SetBasicBrightness(brightness); });
}

void Pictor::SetDropFileEnabled(bool enabled) {
  m_dropFileEnabled = enabled;
  if (testAttribute(Qt::WA_WState_Created)) {
    setAcceptDrops(enabled);
    m_modified = true;
  }
}

void Pictor::SetFastZoomedMove(bool fast) {
  m_fastZoomedMove = fast;
  m_modified = true;
}

void Pictor::SetWaitCursorEnabled(bool enabled) {
  m_cursor.SetWaitEnabled(enabled);
  m_modified = true;
}

QString Pictor::GetVersionString() const {
  // Date and time are those of compiling this source file, so a change elsewhere does not move
  // them.
  return QString::asprintf("%s %d.%d Build %ld [%s %s]", "Pictor Release Version", 1, 0, 1900L, __DATE__, __TIME__);
}

void Pictor::SetHandleLinePt(int line) {
  m_handleLinePt = line;
  m_modified = true;
}

void Pictor::SetBayerFilterMethod(int method) {
  m_image.SetBayerFilterMethod(method);
  m_modified = true;
}

void Pictor::SetHistogramScaleDistance(int distance) {
  m_image.SetHistogramScaleDistance(distance);
  m_modified = true;
}

// ---- sources ----

bool Pictor::SetPicture(qintptr lpBuffer, int Width, int Height, int Bpp, int mode) {
  emit BeforeSourceChanging();
  // Only a new size ends the drag. Frames of the same size can keep arriving while the user drags.
  if (Width != GetImageWidth() || Height != GetImageHeight()) EndDrag(true);
  bool accepted = false;
  try {
    Guard guard(PictorLock());
    // The mode is set before the source, so that SetSource already works with it. A colour picture
    // switches both special modes off.
    if (mode == kBayerPicture) {
      m_image.SetBayerMode(true);
    } else if (mode == kGreyPicture) {
      m_image.SetGreyMode(true);
    } else {
      m_image.SetBayerMode(false);
      m_image.SetGreyMode(false);
    }
    // SetSource returns 0 when it accepts the buffer.
    accepted = m_image.SetSource(reinterpret_cast<const uint8_t*>(lpBuffer), Width, Height, Bpp) == 0;
    Layout();
    if (accepted) {
      // Regions and lines from a larger picture are pulled inside the new one, for example after
      // going from 640 by 480 to 320 by 240.
      ClampObjects();
    } else {
      EndDrag(false);
    }
  } catch (const CPictorException& error) {
    Raise(kStoreFailure, QString::fromStdString(error.Description()));
    return false;
  }
  // Reached for a rejected buffer as well, so the screen and the listeners follow the store. Only
  // an exception skips this.
  RepaintRule();
  EmitSourceChanged();
  return accepted;
}

bool Pictor::SetBayerPicture(qintptr lpBuffer, int Width, int Height, int Bpp) {
  return SetPicture(lpBuffer, Width, Height, Bpp, kBayerPicture);
}

bool Pictor::SetGreyPicture(qintptr lpBuffer, int Width, int Height, int Bpp) {
  return SetPicture(lpBuffer, Width, Height, Bpp, kGreyPicture);
}

bool Pictor::SetColorPicture(qintptr lpBuffer, int Width, int Height, int Bpp) {
  return SetPicture(lpBuffer, Width, Height, Bpp, kColourPicture);
}

void Pictor::ResetImagePointers() {
  emit BeforeSourceChanging();
  // The drag must end while there is still an image for it to refer to.
  EndDrag(true);
  {
    Guard guard(PictorLock());
    m_image.Release();
    Layout();
  }
  RepaintRule();
  EmitSourceChanged();
}

// Fills the display store only. Nothing is drawn until a repaint follows.
void Pictor::RefreshImageBuffer() { m_image.FillDisplay(); }

bool Pictor::BinBayerPicture(qintptr lpBuffer, int Widtht, int Height, int Bpp) {
  (void)Bpp;
  auto* frame = reinterpret_cast<uint8_t*>(lpBuffer);
  const int rows = (Height - 1) / 2;
  if (frame == nullptr || rows < 1 || Widtht < 1) return false;
  const int pairs = (Widtht - 1) / 4;
  for (int r = 0; r < rows; ++r) {
    // Keeps two of every four rows, so the alternating Bayer rows stay in order: output rows 0, 1,
    // 2, 3 read rows 0, 1, 4, 5. The row read is never above the row written, so working in place
    // does not destroy input still needed.
    const uint8_t* in = frame + size_t(4 * (r / 2) + r % 2) * size_t(Widtht);
    uint8_t* out = frame + size_t(r) * size_t(Widtht);
    for (int k = 0; k < pairs; ++k) {
      // Pixels two columns apart have the same filter colour, so those are averaged. Both averages
      // are taken before either is stored, because in the first two rows input and output are the
      // same memory. 10, 50, 20, 70 becomes 15, 60.
      const uint8_t even = uint8_t((in[4 * k] + in[4 * k + 2]) / 2);
      const uint8_t odd = uint8_t((in[4 * k + 1] + in[4 * k + 3]) / 2);
      out[2 * k] = even;
      out[2 * k + 1] = odd;
    }
  }
  return false;
}

bool Pictor::CopyBitsToBuffer(qintptr lpBuffer, int cbBuffer, bool bInfotext) {
  const int64_t rows = bInfotext ? GetImageFullHeight() : GetImageHeight();
  // Computed in 64 bits, so a huge image is compared correctly and refused instead of wrapping to
  // a small size.
  const int64_t size = int64_t(m_image.DisplayRowSize()) * rows;
  if (size > cbBuffer) return false;
  // Called before the pointers are read, so that the copy finds the whole image in the display
  // store.
  m_image.PrepareFullAccess();
  const uint8_t* from = bInfotext ? m_image.DisplayBits() : m_image.ImagePointer();
  if (from == nullptr || lpBuffer == 0) return false;
  std::memcpy(reinterpret_cast<void*>(lpBuffer), from, size_t(size));
  return true;
}

int Pictor::GetSourceBufferSize() {
  const CImage::Source& source = m_image.SourceInfo();
  return SaturatedSize(int64_t(source.rowSize) * source.height);
}

int Pictor::GetBufferSize(bool bInfotext) {
  // Uses the same formula as CopyBitsToBuffer. A caller that allocates this many bytes must pass
  // the same flag to both.
  return SaturatedSize(int64_t(m_image.DisplayRowSize()) * (bInfotext ? GetImageFullHeight() : GetImageHeight()));
}

// ---- info text ----

void Pictor::SetInfoText(const QString& String1, const QString& String2) {
  m_image.InfoText().SetText(String1, String2);
  m_image.UpdateInfoText();
  RepaintRule();
}

void Pictor::ReserveInfoTextLen(int Len1, int Len2) {
  emit BeforeSourceChanging();
  // Reserving text space can change the rows of the store, so it follows the same order as
  // SetInfotextVisible: announce, change under the lock, lay out, repaint, report.
  EndDrag(true);
  try {
    Guard guard(PictorLock());
    m_image.ReserveInfoTextLen(Len1, Len2);
    Layout();
  } catch (const CPictorException& error) {
    Raise(kStoreFailure, QString::fromStdString(error.Description()));
    return;
  }
  RepaintRule();
  EmitSourceChanged();
}

QString Pictor::GetInfotext(int lLineNr) { return m_image.InfoText().GetInfotext(lLineNr); }

int Pictor::GetInfotextLen(int lLineNr) { return m_image.InfoText().GetInfotextLen(lLineNr); }

// ---- pixel queries ----

int Pictor::GetSourceGreyLevel(int x, int y) { return m_image.GetSourceGreyLevel(x, y); }
uint Pictor::GetSourceColor(int x, int y) { return m_image.GetSourceColor(x, y); }
uint Pictor::GetColor(int x, int y) { return m_image.GetColor(x, y); }
int Pictor::GetGreyLevel(int x, int y) { return m_image.GetGreyLevel(x, y); }

// ---- Bayer colour ----

bool Pictor::SetBayerWhite() {
  const bool balanced = m_image.WhiteBalance();
  // Repaints whether or not the balance succeeded; the result tells the caller which it was.
  RepaintRule();
  return balanced;
}

bool Pictor::BayerWhiteBalance() { return SetBayerWhite(); }

void Pictor::ResetBayerWhite() {
  {
    Guard guard(PictorLock());
    m_image.ResetWhiteBalance();
  }
  RepaintRule();
}

void Pictor::SetBayerFactors(double dRedFactor, double dGreenFactor, double dBlueFactor) {
  // Held until the method returns, so the repaint below runs inside it. This works only because
  // the lock is recursive.
  Guard guard(PictorLock());
  m_image.SetBayerFactors(dRedFactor, dGreenFactor, dBlueFactor);
  RepaintRule();
}

void Pictor::GetBayerFactors(double* dRedFactor, double* dGreenFactor, double* dBlueFactor) {
  double red = 1, green = 1, blue = 1;
  m_image.GetBayerFactors(red, green, blue);
  // Each pointer may be null, so a caller can ask for just one factor.
  if (dRedFactor != nullptr) *dRedFactor = red;
  if (dGreenFactor != nullptr) *dGreenFactor = green;
  if (dBlueFactor != nullptr) *dBlueFactor = blue;
}

// ---- view ----

void Pictor::ImageToView(int* xv, int* yv, int x, int y) {
  // Results go to locals first, because either output pointer may be null.
  int32_t wx = 0, wy = 0;
  m_view.ImageToView(x, y, wx, wy);
  if (xv != nullptr) *xv = wx;
  if (yv != nullptr) *yv = wy;
}

void Pictor::ViewToImage(int* xi, int* yi, int x, int y) {
  int32_t ix = 0, iy = 0;
  m_view.ViewToImage(x, y, ix, iy);
  if (xi != nullptr) *xi = ix;
  if (yi != nullptr) *yi = iy;
}

// Draws even with Paint off, so a program can change several properties and then show them all at
// once.
void Pictor::Refresh() { repaint(); }

void Pictor::AboutBox() { ShowPictorAboutBox(this); }
