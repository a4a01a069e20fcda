#include "Pictor.h"

#include <QMetaProperty>
#include <QPainter>
#include <QPaintEvent>
#include <QResizeEvent>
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
  static std::mutex lock;
  return lock;
}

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

int32_t SaturatedSize(int64_t size) { return size > INT32_MAX ? INT32_MAX : int32_t(size); }

}  // namespace

std::recursive_mutex& PictorLock() {
  static std::recursive_mutex lock;
  return lock;
}

bool PictorIsLive(const Pictor* control) {
  std::lock_guard<std::mutex> lock(LiveLock());
  const auto& controls = LiveControls();
  return std::find(controls.begin(), controls.end(), control) != controls.end();
}

QWidget* QvCreateControl(const char* progId, QWidget* parent) {
  (void)progId;
  return new Pictor(parent);
}

Pictor::Pictor(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("Pictor"));
  setAttribute(Qt::WA_OpaquePaintEvent);
  m_backColor = TranslateOleColour(kAppWorkspaceColour);
  m_histogramSource = this;
  std::lock_guard<std::mutex> lock(LiveLock());
  LiveControls().push_back(this);
}

Pictor::~Pictor() {
  EndDrag(true);
  {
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

void Pictor::Raise(uint32_t code, const QString& description) {
  m_errorCode = code;
  m_errorDescription = description;
}

void Pictor::RepaintRule() {
  if (m_paint) repaint();
}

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
  if (source.address != nullptr) {
    emit SourceChanged(reinterpret_cast<qintptr>(source.address), source.width, source.height, source.depth, image,
                       width, height, bits);
  } else {
    emit SourceChanged(image, width, height, bits, image, width, height, bits);
  }
}

void Pictor::EndDrag(bool full) { (void)full; }

void Pictor::Layout() {
  // The effective zoom and the two rectangles.
  double zoom = m_viewZoom;
  const int width = GetImageWidth(), rows = GetImageHeight(), fullRows = GetImageFullHeight();
  if (m_viewFitWin && width > 0 && rows > 0) {
    zoom = std::min(double(this->width()) / width, double(this->height()) / fullRows) * m_viewZoom;
  }
  m_zoom = std::clamp(zoom, 0.0005, 2000.0);
  const double w = width * m_zoom, h = rows * m_zoom, f = fullRows * m_zoom;
  if (!(w > 0) || !(h > 0) || !(f > 0)) {
    m_fullRect = m_imageRect = PictorRect{};
    return;
  }
  const int32_t left = int32_t((this->width() - w) * 0.5), top = int32_t((this->height() - f) * 0.5);
  const int32_t dx = int32_t(m_pan.x()), dy = int32_t(m_pan.y());
  m_fullRect = PictorRect{left + dx, top + dy, int32_t(left + w) + dx, int32_t(top + f) + dy};
  m_imageRect = PictorRect{left + dx, top + dy, int32_t(left + w) + dx, int32_t(top + h) + dy};
}

void Pictor::ClampObjects() {}

void Pictor::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  const QColor back(int(m_backColor & 0xFF), int((m_backColor >> 8) & 0xFF), int((m_backColor >> 16) & 0xFF));
  painter.fillRect(event->rect(), back);
  if (m_fullRect.Width() > 0 && m_fullRect.Height() > 0) {
    m_image.StretchToDC(painter, m_fullRect, PictorRect{0, 0, GetImageWidth(), GetImageHeight()});
  }
  emit Drawing(reinterpret_cast<qintptr>(&painter));
  painter.end();
  emit Paint();
}

void Pictor::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  EndDrag(true);
  Layout();
}

// ---- persistent properties ----

void Pictor::ExchangeProperties(QVariantMap& map, bool load) {
  for (const PersistentProperty& entry : kPersistent) {
    QVariant value = property(entry.property);
    const QString stored = QString::fromLatin1(entry.stored);
    if (load) {
      const auto found = map.constFind(stored);
      if (found != map.constEnd()) value = *found;
    } else {
      map.insert(stored, value);
    }
    setProperty(entry.property, value);
  }
}

// ---- properties ----

bool Pictor::GetViewCenter() const { return m_pan.x() == 0.0 && m_pan.y() == 0.0; }

void Pictor::SetViewCenter(bool center) {
  m_modified = true;
  if (!center) return;
  EndDrag(true);
  m_pan = QPointF();
  Layout();
  emit ImageMoved(GetViewCX(), GetViewCY());
  Layout();
  RepaintRule();
}

void Pictor::SetPaint(bool paint) {
  EndDrag(false);
  m_paint = paint;
  m_modified = true;
  RepaintRule();
}

void Pictor::SetViewZoom(double zoom) {
  EndDrag(true);
  m_viewZoom = zoom;
  Layout();
  RepaintRule();
  m_modified = true;
}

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
  m_image.UpdateInfoText();
  m_modified = true;
  RepaintRule();
}

void Pictor::SetInfotextVisible(bool visible) {
  emit BeforeSourceChanging();
  try {
    Guard guard(PictorLock());
    if (visible != m_image.InfoText().Visible()) m_image.SetInfoTextVisible(visible);
    Layout();
  } catch (const CPictorException& error) {
    Raise(kStoreFailure, QString::fromStdString(error.Description()));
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

int Pictor::GetViewCX() const { return int(m_pan.x() / m_zoom); }
int Pictor::GetViewCY() const { return int(m_pan.y() / m_zoom); }

void Pictor::SetViewCX(int x) {
  EndDrag(true);
  m_pan.setX(x * m_zoom);
  Layout();
  RepaintRule();
  emit ImageMoved(GetViewCX(), GetViewCY());
  m_modified = true;
}

void Pictor::SetViewCY(int y) {
  EndDrag(true);
  m_pan.setY(y * m_zoom);
  Layout();
  RepaintRule();
  emit ImageMoved(GetViewCX(), GetViewCY());
  m_modified = true;
}

void Pictor::SetViewFitWin(bool fit) {
  EndDrag(true);
  m_viewFitWin = fit;
  Layout();
  RepaintRule();
  m_modified = true;
}

void Pictor::SetHistogram(bool histogram) {
  if (histogram) EndDrag(true);
  m_histogram = histogram;
  m_modified = true;
  RepaintRule();
}

void Pictor::SetHistogramRoi(int roi) {
  m_histogramRoi = roi;
  m_modified = true;
  RepaintRule();
}

void Pictor::SetHistogramMode(int mode) {
  if (mode < HISTOGRAM_GREY || mode > HISTOGRAM_LINE) {
    Raise(kInvalidArgument, QStringLiteral("Unbekannter Histogram-Mode!"));
    return;
  }
  m_histogramMode = mode;
  m_modified = true;
  if (m_histogram) RepaintRule();
}

void Pictor::SetHistogramSource(qintptr source) {
  const auto* control = reinterpret_cast<const Pictor*>(source);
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
  m_waitCursorEnabled = enabled;
  m_modified = true;
}

QString Pictor::GetVersionString() const {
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
  if (Width != GetImageWidth() || Height != GetImageHeight()) EndDrag(true);
  bool accepted = false;
  try {
    Guard guard(PictorLock());
    if (mode == kBayerPicture) {
      m_image.SetBayerMode(true);
    } else if (mode == kGreyPicture) {
      m_image.SetGreyMode(true);
    } else {
      m_image.SetBayerMode(false);
      m_image.SetGreyMode(false);
    }
    accepted = m_image.SetSource(reinterpret_cast<const uint8_t*>(lpBuffer), Width, Height, Bpp) == 0;
    Layout();
    if (accepted) {
      ClampObjects();
    } else {
      EndDrag(false);
    }
  } catch (const CPictorException& error) {
    Raise(kStoreFailure, QString::fromStdString(error.Description()));
    return false;
  }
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
  EndDrag(true);
  {
    Guard guard(PictorLock());
    m_image.Release();
    Layout();
  }
  RepaintRule();
  EmitSourceChanged();
}

void Pictor::RefreshImageBuffer() { m_image.FillDisplay(); }

bool Pictor::BinBayerPicture(qintptr lpBuffer, int Widtht, int Height, int Bpp) {
  (void)Bpp;
  auto* frame = reinterpret_cast<uint8_t*>(lpBuffer);
  const int rows = (Height - 1) / 2;
  if (frame == nullptr || rows < 1 || Widtht < 1) return false;
  const int pairs = (Widtht - 1) / 4;
  for (int r = 0; r < rows; ++r) {
    const uint8_t* in = frame + size_t(4 * (r / 2) + r % 2) * size_t(Widtht);
    uint8_t* out = frame + size_t(r) * size_t(Widtht);
    for (int k = 0; k < pairs; ++k) {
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
  const int64_t size = int64_t(m_image.DisplayRowSize()) * rows;
  if (size > cbBuffer) return false;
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

bool Pictor::SetBayerWhite() { return false; }

bool Pictor::BayerWhiteBalance() { return SetBayerWhite(); }

void Pictor::ResetBayerWhite() {
  {
    Guard guard(PictorLock());
    m_image.ResetWhiteBalance();
  }
  RepaintRule();
}

void Pictor::SetBayerFactors(double dRedFactor, double dGreenFactor, double dBlueFactor) {
  Guard guard(PictorLock());
  m_image.SetBayerFactors(dRedFactor, dGreenFactor, dBlueFactor);
  RepaintRule();
}

void Pictor::GetBayerFactors(double* dRedFactor, double* dGreenFactor, double* dBlueFactor) {
  double red = 1, green = 1, blue = 1;
  m_image.GetBayerFactors(red, green, blue);
  if (dRedFactor != nullptr) *dRedFactor = red;
  if (dGreenFactor != nullptr) *dGreenFactor = green;
  if (dBlueFactor != nullptr) *dBlueFactor = blue;
}

// ---- view ----

void Pictor::ImageToView(int* xv, int* yv, int x, int y) {
  if (xv != nullptr) *xv = int(std::clamp<double>((x + 0.5) * m_zoom + m_imageRect.left, m_imageRect.left, m_imageRect.right));
  if (yv != nullptr) *yv = int(std::clamp<double>((y + 0.5) * m_zoom + m_imageRect.top, m_imageRect.top, m_imageRect.bottom));
}

void Pictor::ViewToImage(int* xi, int* yi, int x, int y) {
  const int width = std::max(GetImageWidth() - 1, 0), rows = std::max(GetImageHeight() - 1, 0);
  if (xi != nullptr) *xi = std::clamp(int((x - m_imageRect.left) / m_zoom), 0, width);
  if (yi != nullptr) *yi = std::clamp(int((y - m_imageRect.top) / m_zoom), 0, rows);
}

void Pictor::Refresh() { repaint(); }

void Pictor::AboutBox() { ShowPictorAboutBox(this); }

// ---- bitmap files and the clipboard ----

bool Pictor::BMPopen(const QString& Filename) {
  (void)Filename;
  return false;
}

bool Pictor::BMPsave(const QString& Filename) {
  (void)Filename;
  return false;
}

bool Pictor::BMPsaveSource(const QString& Filename) {
  (void)Filename;
  return false;
}

bool Pictor::CopyFileBitsToBuffer(const QString& Filename, qintptr lpBuffer, int cbBuffer) {
  (void)Filename, (void)lpBuffer, (void)cbBuffer;
  return false;
}

bool Pictor::GetFileInfo(const QString& Filename, int* Width, int* Height, int* ByteWidth, int* Bpp) {
  (void)Filename;
  for (int* out : {Width, Height, ByteWidth, Bpp}) {
    if (out != nullptr) *out = 0;
  }
  return false;
}

bool Pictor::CopyToClipboard() { return GetImagePointer() == 0; }

bool Pictor::CopyFromClipboard() { return false; }
