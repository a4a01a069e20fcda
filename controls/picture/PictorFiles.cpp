// The control's bitmap files, clipboard and dropped files: loading and
// saving through the image store, reading a file's size and pixels into a
// host buffer, the packed bitmap on the clipboard ("image/bmp" and an image)
// and the first of the files dropped onto the control.

#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QShowEvent>
#include <QUrl>
#include <cstring>
#include <mutex>
#include <new>

#include "BmpFile.h"
#include "CPictorException.h"
#include "Pictor.h"

namespace {

using Guard = std::lock_guard<std::recursive_mutex>;

constexpr const char* kBitmapMime = "image/bmp";
constexpr int kMaxDroppedName = 260;

// Writes the low byte first whatever the host's byte order, so 40 becomes 28 00 00 00 in hex. The
// caller must have sized the vector to at least `at` + 4.
void Put32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + size_t(i)] = uint8_t(v >> (8 * i));
}
uint32_t U32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

// The palette size of a packed bitmap by its bit count alone.
int32_t PaletteOf(int32_t bits) {
  // Odd counts round up to the next palette size, so 5 bits gives 256 entries; 0 and anything
  // above 8 give none.
  if (bits == 1) return 2;
  if (bits == 2) return 4;
  if (bits >= 3 && bits <= 4) return 16;
  if (bits >= 5 && bits <= 8) return 256;
  return 0;
}

// A packed bitmap (after the 14-byte file header of "image/bmp") as the store
// takes it; false when it is no uncompressed bitmap the store can take.
bool PackedBitmap(const QByteArray& data, BmpImage& image) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(data.constData());
  const int64_t size = data.size();
  // The 54-byte minimum covers both headers, so the fixed header fields below can be read without
  // further checks.
  if (size < 14 + 40 || bytes[0] != 'B' || bytes[1] != 'M') return false;
  const uint8_t* header = bytes + 14;
  // The signed casts turn a top-down bitmap's height negative, and the range check below then
  // refuses it.
  const int32_t width = int32_t(U32(header + 4)), height = int32_t(U32(header + 8));
  const int32_t planes = header[12] | header[13] << 8, bits = header[14] | header[15] << 8;
  if (U32(header) < 40 || U32(header + 16) != 0 || width < 1 || height < 1 || width > 32767 || height > 32767) {
    return false;
  }
  const int32_t colours = PaletteOf(bits);
  const int64_t rowSize = BmpFile::RowSize(width, bits);
  // Summed in 64 bits so that a huge header size cannot wrap. An 8-bit bitmap with a 40-byte
  // header has its pixels at 14 + 40 + 1024 = 1078.
  const int64_t start = 14 + int64_t(U32(header)) + int64_t(colours) * 4;
  // This check must stay ahead of the palette loop and the pixel copy, since both read up to the
  // end it proves.
  if (start + rowSize * height > size) return false;
  image = BmpImage{};
  image.width = width, image.height = height, image.planes = planes, image.depth = bits;
  image.rowSize = int32_t(rowSize);
  for (int32_t i = 0; i < colours; ++i) {
    const uint8_t* e = header + U32(header) + 4 * i;
    // Entries are stored blue, green, red, spare; the bytes 10 20 30 00 in hex become 0x302010.
    image.palette.push_back(uint32_t(e[2]) << 16 | uint32_t(e[1]) << 8 | e[0]);
  }
  image.bits.assign(bytes + start, bytes + start + rowSize * height);
  return true;
}

// The clipboard's image as 24 bits, bottom row first.
bool ImageBitmap(const QImage& picture, BmpImage& image) {
  if (picture.isNull() || picture.width() > 32767 || picture.height() > 32767) return false;
  const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
  image = BmpImage{};
  image.width = rgb.width(), image.height = rgb.height(), image.depth = 24;
  image.rowSize = int32_t(BmpFile::RowSize(image.width, 24));
  // Zero filling leaves the bytes after a row's last pixel at 0, because the loop writes just 3
  // bytes per pixel.
  image.bits.assign(size_t(image.rowSize) * size_t(image.height), 0);
  for (int y = 0; y < image.height; ++y) {
    const uchar* from = rgb.constScanLine(image.height - 1 - y);
    uint8_t* to = image.bits.data() + size_t(y) * size_t(image.rowSize);
    // The image holds red, green, blue in memory and the bitmap wants blue, green, red, so the
    // outer bytes swap.
    for (int x = 0; x < image.width; ++x) to[3 * x] = from[3 * x + 2], to[3 * x + 1] = from[3 * x + 1], to[3 * x + 2] = from[3 * x];
  }
  return true;
}

}  // namespace

// Returns false both when the store declines the file and when it throws. Only the throwing path
// raises an error, and it leaves before the repaint and the changed signal.
bool Pictor::BMPopen(const QString& Filename) {
  EndDrag(false);
  emit BeforeSourceChanging();
  WaitCursorOn();
  bool loaded = false;
  try {
    // The lock covers the load and the new layout, and is released before the catch block or the
    // repaint and signal run.
    Guard guard(PictorLock());
    loaded = m_image.BMPopen(Filename);
    Layout();
    if (loaded) ClampObjects();
  } catch (const CPictorException& error) {
    WaitCursorOff();
    Raise(kStoreFailure, QString::fromStdString(error.Description()));
    return false;
  }
  WaitCursorOff();
  RepaintRule();
  EmitSourceChanged();
  return loaded;
}

bool Pictor::BMPsave(const QString& Filename) { return SaveBitmap(Filename, false); }

bool Pictor::BMPsaveSource(const QString& Filename) { return SaveBitmap(Filename, true); }

// Shared by both save methods; `source` goes to the store unchanged and tells the two apart.
bool Pictor::SaveBitmap(const QString& Filename, bool source) {
  WaitCursorOn();
  bool saved = false;
  try {
    saved = m_image.BMPsave(Filename, source);
  } catch (const CPictorException& error) {
    WaitCursorOff();
    Raise(kStoreFailure, QString::fromStdString(error.Description()));
    return false;
  }
  WaitCursorOff();
  return saved;
}

bool Pictor::GetFileInfo(const QString& Filename, int* Width, int* Height, int* ByteWidth, int* Bpp) {
  BmpFile::Info info;
  const BmpFileSource file(Filename);
  const bool found = file.IsOpen() && BmpFile::ReadInfo(file, info);
  // Drops whatever a failed read may have left in `info`, so the outputs get the defaults. Each
  // output pointer may be null.
  if (!found) info = BmpFile::Info{};
  if (Width != nullptr) *Width = info.width;
  if (Height != nullptr) *Height = info.height;
  if (ByteWidth != nullptr) *ByteWidth = info.byteWidth;
  if (Bpp != nullptr) *Bpp = info.bpp;
  return found;
}

// `lpBuffer` is the host's buffer address as an integer. A zero address or a size below 1 returns
// false without opening the file.
bool Pictor::CopyFileBitsToBuffer(const QString& Filename, qintptr lpBuffer, int cbBuffer) {
  WaitCursorOn();
  bool copied = false;
  if (lpBuffer != 0 && cbBuffer > 0) {
    const BmpFileSource file(Filename);
    copied = file.IsOpen() && BmpFile::CopyBits(file, reinterpret_cast<uint8_t*>(lpBuffer), cbBuffer);
  }
  WaitCursorOff();
  return copied;
}

bool Pictor::CopyToClipboard() {
  // With no image there is nothing to copy: this counts as success and leaves the clipboard as it
  // was.
  if (GetImagePointer() == 0) return true;
  WaitCursorOn();
  if (QGuiApplication::instance() == nullptr || QGuiApplication::clipboard() == nullptr) {
    WaitCursorOff();
    return false;
  }
  try {
    PutOnClipboard();
  } catch (const std::bad_alloc&) {
    // Running out of memory while the copy is built becomes a plain false, with the wait cursor
    // ended first.
    WaitCursorOff();
    return false;
  }
  WaitCursorOff();
  return true;
}

void Pictor::PutOnClipboard() {
  m_image.PrepareFullAccess();
  // A packed bitmap after a 14-byte file header: the display with its text
  // rows, bottom row first, with the grey palette at 8 bits.
  const int32_t width = GetImageWidth(), rows = GetImageFullHeight(), bits = GetImageBits();
  const int32_t colours = bits == 8 ? 256 : 0;
  const size_t pixels = size_t(m_image.DisplayRowSize()) * size_t(rows);
  // The pixels start at 1078 for 8 bits and at 54 for other depths, which carry no palette.
  const size_t offset = 14 + 40 + size_t(colours) * 4;
  // Header fields not written below rely on this zero fill, among them the compression field,
  // where 0 means uncompressed.
  std::vector<uint8_t> file(offset + pixels, 0);
  file[0] = 'B', file[1] = 'M';
  Put32(file, 2, uint32_t(offset + pixels));
  Put32(file, 10, uint32_t(offset));
  Put32(file, 14, 40);
  Put32(file, 18, uint32_t(width));
  Put32(file, 22, uint32_t(rows));
  file[26] = 1;
  file[28] = uint8_t(bits);
  Put32(file, 34, uint32_t(pixels));
  // Horizontal and vertical resolution in pixels per metre, about 300 dots per inch.
  Put32(file, 38, 11811);
  Put32(file, 42, 11811);
  Put32(file, 46, uint32_t(colours));
  // Sets blue, green and red of entry i to i and leaves the fourth byte 0; entry 255 fills bytes
  // 1074 to 1076.
  for (int32_t i = 0; i < colours; ++i) file[54 + 4 * i] = file[55 + 4 * i] = file[56 + 4 * i] = uint8_t(i);
  std::memcpy(file.data() + offset, m_image.DisplayBits(), pixels);
  auto* data = new QMimeData;
  data->setData(kBitmapMime, QByteArray(reinterpret_cast<const char*>(file.data()), qsizetype(file.size())));
  // Decoded from the very bytes just stored, so both formats show the same picture. If Qt cannot
  // decode them, only the raw format is offered.
  QImage image = QImage::fromData(data->data(kBitmapMime), "BMP");
  if (!image.isNull()) data->setImageData(image);
  // The clipboard takes ownership of `data`, so it is not deleted here.
  QGuiApplication::clipboard()->setMimeData(data);
}

bool Pictor::CopyFromClipboard() {
  EndDrag(true);
  emit BeforeSourceChanging();
  WaitCursorOn();
  bool taken = false;
  try {
    Guard guard(PictorLock());
    // Runs before the clipboard is examined, so the store is reset even when nothing usable is
    // found there.
    m_image.Reset();
    const QMimeData* data =
        QGuiApplication::instance() != nullptr && QGuiApplication::clipboard() != nullptr
            ? QGuiApplication::clipboard()->mimeData()
            : nullptr;
    BmpImage bitmap;
    bool found = false;
    // The raw bitmap wins over the image. When it is present but refused, the image is not tried.
    if (data != nullptr && data->hasFormat(kBitmapMime)) {
      found = PackedBitmap(data->data(kBitmapMime), bitmap);
    } else if (data != nullptr && data->hasImage()) {
      found = ImageBitmap(qvariant_cast<QImage>(data->imageData()), bitmap);
    }
    if (found) taken = m_image.SetBitmap(std::move(bitmap));
    Layout();
    if (taken) ClampObjects();
  } catch (const CPictorException& error) {
    WaitCursorOff();
    Raise(kStoreFailure, QString::fromStdString(error.Description()));
    return false;
  }
  WaitCursorOff();
  RepaintRule();
  // Also reached when nothing was taken, because the reset has already changed the source.
  EmitSourceChanged();
  return taken;
}

void Pictor::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The window exists now: drops follow the stored setting.
  setAcceptDrops(m_dropFileEnabled);
}

void Pictor::dragEnterEvent(QDragEnterEvent* event) {
  // Without acceptance here Qt delivers no drop, so drags without URLs never reach dropEvent.
  if (m_dropFileEnabled && event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void Pictor::dropEvent(QDropEvent* event) {
  const QList<QUrl> urls = event->mimeData()->urls();
  // BMPopen takes this lock again on the same thread, which works because the mutex is recursive.
  Guard guard(PictorLock());
  if (!urls.isEmpty()) {
    // Gives an empty name for a URL that is not a local file, and such a drop loads nothing. A
    // name of 260 UTF-16 units still loads; 261 does not.
    const QString name = urls.first().toLocalFile();
    // A longer name would arrive cut; it is not loaded as another file.
    if (!name.isEmpty() && name.size() <= kMaxDroppedName) {
      // Saved before the load because a failure there may overwrite both fields; they are put back
      // whether or not it succeeds.
      const uint32_t code = m_errorCode;
      const QString description = m_errorDescription;
      BMPopen(name);
      // A store failure of the drop is swallowed.
      m_errorCode = code;
      m_errorDescription = description;
    }
  }
  // The drop is accepted even when no file was loaded.
  event->acceptProposedAction();
}
