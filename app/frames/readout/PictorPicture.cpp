/*
 * Forwards the application's picture calls to the control by member name. Arguments are packed
 * into a list in the order the control expects, and the QVariant that comes back is converted to
 * the C++ type. A member that fails throws from PictorMembers, so a returned false or 0 is the
 * control's own answer or a value that could not be converted. The adapter keeps no copy of sizes,
 * regions or settings.
 */
#include "readout/PictorPicture.h"

namespace {

// Wrapped at pointer width; a plain int would cut a 64-bit address.
QVariant Address(intptr_t buffer) { return QVariant::fromValue(static_cast<qintptr>(buffer)); }
// fromStdString reads the bytes as UTF-8, so captions, info lines and file names have to arrive in
// that encoding.
QString Text(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

int32_t PictorPicture::AddRoi(int32_t left, int32_t top, int32_t width, int32_t height) {
  return Call("AddRoi", {left, top, width, height}).toInt();
}

void PictorPicture::DeleteRoi(int32_t id) { Call("DeleteRoi", {id}); }

// The cast keeps the bits and changes only the sign: -1 reaches the control as 4294967295.
void PictorPicture::SetRoiColor(int32_t id, int32_t colour) { Call("SetRoiColor", {id, static_cast<uint32_t>(colour)}); }

void PictorPicture::SetRoiCaption(int32_t id, const std::string& caption) { Call("SetRoiCaption", {id, Text(caption)}); }

void PictorPicture::SetRoiActiveBorder(int32_t id, bool active) { Call("SetRoiActiveBorder", {id, active}); }

void PictorPicture::SetRoiVisible(int32_t id, bool visible) { Call("SetRoiVisible", {id, visible}); }

void PictorPicture::RoiMove(int32_t id, int32_t left, int32_t top, int32_t width, int32_t height) {
  Call("RoiMove", {id, left, top, width, height});
}

void PictorPicture::GetBayerFactors(double& red, double& green, double& blue) const {
  // The control writes its results by position, so the list needs three entries, and 0.0 rather
  // than 0 makes them doubles. If the call throws, the caller's variables stay as they were.
  QVariantList arguments{0.0, 0.0, 0.0};
  CallByReference("GetBayerFactors", arguments);
  red = arguments[0].toDouble(), green = arguments[1].toDouble(), blue = arguments[2].toDouble();
}

void PictorPicture::SetBayerFactors(double red, double green, double blue) { Call("SetBayerFactors", {red, green, blue}); }

// Asked of the control at each call, so the value follows the picture currently loaded.
int32_t PictorPicture::ImageWidth() const { return Get("ImageWidth").toInt(); }

int32_t PictorPicture::ImageHeight() const { return Get("ImageHeight").toInt(); }

int32_t PictorPicture::ImageFullHeight() const { return Get("ImageFullHeight").toInt(); }

int32_t PictorPicture::ImageBits() const { return Get("ImageBits").toInt(); }

// Converted through 64 bits, because toInt could not hold a 64-bit address.
intptr_t PictorPicture::lpImageBox() { return static_cast<intptr_t>(Get("lpImageBox").toLongLong()); }

void PictorPicture::Refresh() { Call("Refresh", {}); }

void PictorPicture::ReserveInfoTextLen(int32_t length, int32_t height) { Call("ReserveInfoTextLen", {length, height}); }

// Only the address crosses over, no pixels: the size and depth passed with it have to describe the
// buffer truly.
bool PictorPicture::SetBayerPicture(intptr_t buffer, int32_t width, int32_t height, int32_t bpp) {
  return Call("SetBayerPicture", {Address(buffer), width, height, bpp}).toBool();
}

bool PictorPicture::SetColorPicture(intptr_t buffer, int32_t width, int32_t height, int32_t bpp) {
  return Call("SetColorPicture", {Address(buffer), width, height, bpp}).toBool();
}

bool PictorPicture::BinBayerPicture(intptr_t buffer, int32_t width, int32_t height, int32_t bpp) {
  return Call("BinBayerPicture", {Address(buffer), width, height, bpp}).toBool();
}

void PictorPicture::ResetImagePointers() { Call("ResetImagePointers", {}); }

int32_t PictorPicture::GetSourceGreyLevel(int32_t x, int32_t y) const {
  return Call("GetSourceGreyLevel", {x, y}).toInt();
}

void PictorPicture::SetInfoText(const std::string& line1, const std::string& line2) {
  Call("SetInfoText", {Text(line1), Text(line2)});
}

bool PictorPicture::GetFileInfo(const std::string& file, int32_t& width, int32_t& height, int32_t& byteWidth,
                                int32_t& bpp) {
  // The file name takes index 0, so the four results come back at 1 to 4; the caller's present
  // values go in with them.
  QVariantList arguments{Text(file), width, height, byteWidth, bpp};
  const bool done = CallByReference("GetFileInfo", arguments).toBool();
  // Assigned also when the control answers false, so callers have to test the result before using
  // the sizes.
  width = arguments[1].toInt(), height = arguments[2].toInt();
  byteWidth = arguments[3].toInt(), bpp = arguments[4].toInt();
  return done;
}

// Address and size go on as given; the buffer has to hold at least size bytes.
bool PictorPicture::CopyFileBitsToBuffer(const std::string& file, intptr_t buffer, int32_t size) {
  return Call("CopyFileBitsToBuffer", {Text(file), Address(buffer), size}).toBool();
}

bool PictorPicture::BMPopen(const std::string& file) { return Call("BMPopen", {Text(file)}).toBool(); }

// A property write, not a method call. It is written by hand because the class offers no getter
// for it, which PICTOR_PROPERTY would add.
void PictorPicture::SetViewCenter(bool centre) { Set("ViewCenter", centre); }
// A whole region takes four calls, one for each value.
int32_t PictorPicture::GetRoiLeft(int32_t id) const { return Call("GetRoiLeft", {id}).toInt(); }
int32_t PictorPicture::GetRoiTop(int32_t id) const { return Call("GetRoiTop", {id}).toInt(); }
int32_t PictorPicture::GetRoiWidth(int32_t id) const { return Call("GetRoiWidth", {id}).toInt(); }
int32_t PictorPicture::GetRoiHeight(int32_t id) const { return Call("GetRoiHeight", {id}).toInt(); }
int32_t PictorPicture::AddLinePt(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  return Call("AddLinePt", {x1, y1, x2, y2}).toInt();
}
void PictorPicture::DeleteLinePt(int32_t id) { Call("DeleteLinePt", {id}); }
// The colour is unsigned already, so the cast of SetRoiColor is not needed.
void PictorPicture::SetLinePtColor(int32_t id, uint32_t colour) { Call("SetLinePtColor", {id, colour}); }
void PictorPicture::SetLinePtVisible(int32_t id, bool visible) { Call("SetLinePtVisible", {id, visible}); }
double PictorPicture::GetLinePtLength(int32_t id) const { return Call("GetLinePtLength", {id}).toDouble(); }
void PictorPicture::SetLinePtLines(int32_t id, int32_t lines) { Call("SetLinePtLines", {id, lines}); }
void PictorPicture::SetLinePtLineSpace(int32_t id, double space) { Call("SetLinePtLineSpace", {id, space}); }
void PictorPicture::SetLinePtGradient(int32_t id, int32_t gradient) { Call("SetLinePtGradient", {id, gradient}); }
void PictorPicture::SetLinePtParallelVisible(int32_t id, bool visible) {
  Call("SetLinePtParallelVisible", {id, visible});
}
void PictorPicture::SetLinePtActiveLine(int32_t id, bool active) { Call("SetLinePtActiveLine", {id, active}); }
// toUInt keeps a colour with its top bit set as a positive number.
uint32_t PictorPicture::GetColor(int32_t x, int32_t y) const { return Call("GetColor", {x, y}).toUInt(); }
bool PictorPicture::SetBayerWhite() { return Call("SetBayerWhite", {}).toBool(); }
void PictorPicture::ResetBayerWhite() { Call("ResetBayerWhite", {}); }
// An address like lpImageBox, hence again the way through 64 bits.
intptr_t PictorPicture::lpCtrl() const { return static_cast<intptr_t>(Get("lpCtrl").toLongLong()); }
bool PictorPicture::BMPsave(const std::string& file) { return Call("BMPsave", {Text(file)}).toBool(); }
bool PictorPicture::CopyToClipboard() { return Call("CopyToClipboard", {}).toBool(); }
