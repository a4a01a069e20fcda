// The control's members of its regions of interest and lines: made, placed,
// styled and read by handle, the profile samples along a line and its edge.
// The members that add, delete, move or compute hold the process-wide lock.

#include <cmath>
#include <cstring>
#include <mutex>

#include "CPictorException.h"
#include "OleColour.h"
#include "Pictor.h"

namespace {

using Guard = std::lock_guard<std::recursive_mutex>;

// QStringLiteral lays out the text at compile time, so these two constants need no heap allocation
// at program start.
const QString kRoiMissing = QStringLiteral("Roi nicht vorhanden!");
const QString kLinePtMissing = QStringLiteral("LinePt nicht vorhanden!");

}  // namespace

int32_t Pictor::NextId() {
  // Ids run from 1 and skip those in use when the counter wraps.
  do {
    // The limit is tested before the addition because a signed overflow would be undefined
    // behaviour.
    m_lastId = m_lastId == INT32_MAX ? 1 : m_lastId + 1;
  } while (FindObject(m_regions, m_lastId) != nullptr || FindObject(m_lines, m_lastId) != nullptr);
  return m_lastId;
}

// Searches the regions only, so the handle of a line is reported as missing here. The error is
// raised before null is returned, so callers just test the pointer and return their neutral value
// without raising again.
CRoi* Pictor::Roi(int hRoi) {
  CRoi* roi = FindObject(m_regions, hRoi);
  if (roi == nullptr) Raise(kInvalidArgument, kRoiMissing);
  return roi;
}

// The counterpart of Roi() for lines: one report for an unknown handle, then null.
CLinePt* Pictor::Line(int hLinePt) {
  CLinePt* line = FindObject(m_lines, hLinePt);
  if (line == nullptr) Raise(kInvalidArgument, kLinePtMissing);
  return line;
}

// ---- regions ----

int Pictor::AddRoi(int x, int y, int Width, int Height) {
  int32_t id = 0;
  {
    Guard guard(PictorLock());
    // The id is drawn and the region inserted under one hold of the lock. Were the lock released
    // in between, a second thread could take an id before this one shows up in the list.
    id = NextId();
    m_regions.push_back(std::make_unique<CRoi>(id, x, y, Width, Height));
    // Runs after the insertion, so the new region is already in the list, and before the lock is
    // given up.
    ClampObjects();
  }
  // Outside the inner block, so this member's own hold on the lock has ended before the repaint is
  // asked for.
  RepaintRule();
  return id;
}

void Pictor::DeleteRoi(int hRoi) {
  {
    Guard guard(PictorLock());
    // An unknown handle is reported by the lookup and leaves the whole member, so nothing is
    // erased or repainted.
    if (Roi(hRoi) == nullptr) return;
    // The list owns its regions through unique_ptr, so erasing destroys the object; a CRoi pointer
    // obtained earlier must not be used after this.
    std::erase_if(m_regions, [hRoi](const auto& roi) { return roi->Id() == hRoi; });
  }
  RepaintRule();
}

// Moves the region without emitting RoiChanged; SetRoi is the variant that also tells listeners.
void Pictor::RoiMove(int hRoi, int x, int y, int Width, int Height) {
  {
    Guard guard(PictorLock());
    CRoi* roi = Roi(hRoi);
    if (roi == nullptr) return;
    roi->SetRect(x, y, Width, Height);
    ClampObjects();
  }
  RepaintRule();
}

void Pictor::SetRoi(int hRoi, int left, int top, int Width, int Height) {
  RoiMove(hRoi, left, top, Width, Height);
  // FindObject instead of Roi(), because RoiMove has already reported an unknown handle and a
  // second lookup through Roi() would raise the same error twice.
  if (const CRoi* roi = FindObject(m_regions, hRoi)) {
    const PictorRect& r = roi->Rect();
    // The values come from the region and not from the arguments, so listeners get the rectangle
    // as it stands after ClampObjects.
    emit RoiChanged(hRoi, r.left, r.top, r.Width(), r.Height());
  }
}

void Pictor::GetRoi(int hRoi, int* left, int* top, int* Width, int* Height) {
  // Cleared before the lookup, so an unknown handle leaves zeros and not the caller's old values.
  // A null pointer marks a value the caller does not want.
  for (int* out : {left, top, Width, Height}) {
    if (out != nullptr) *out = 0;
  }
  const CRoi* roi = Roi(hRoi);
  if (roi == nullptr) return;
  const PictorRect& r = roi->Rect();
  if (left != nullptr) *left = r.left;
  if (top != nullptr) *top = r.top;
  if (Width != nullptr) *Width = r.Width();
  if (Height != nullptr) *Height = r.Height();
}

// The 0 for an unknown handle can also be a real coordinate; only the error raised by Roi() tells
// the two apart. The same holds for the other edge getters.
int Pictor::GetRoiLeft(int hRoi) {
  const CRoi* roi = Roi(hRoi);
  return roi != nullptr ? roi->Rect().left : 0;
}

int Pictor::GetRoiRight(int hRoi) {
  const CRoi* roi = Roi(hRoi);
  return roi != nullptr ? roi->Rect().right : 0;
}

int Pictor::GetRoiTop(int hRoi) {
  const CRoi* roi = Roi(hRoi);
  return roi != nullptr ? roi->Rect().top : 0;
}

int Pictor::GetRoiBottom(int hRoi) {
  const CRoi* roi = Roi(hRoi);
  return roi != nullptr ? roi->Rect().bottom : 0;
}

int Pictor::GetRoiWidth(int hRoi) {
  const CRoi* roi = Roi(hRoi);
  return roi != nullptr ? roi->Rect().Width() : 0;
}

int Pictor::GetRoiHeight(int hRoi) {
  const CRoi* roi = Roi(hRoi);
  return roi != nullptr ? roi->Rect().Height() : 0;
}

void Pictor::SetRoiVisible(int hRoi, bool bVisible) {
  if (CRoi* roi = Roi(hRoi)) {
    roi->SetVisible(bVisible);
    RepaintRule();
  }
}

bool Pictor::GetRoiVisible(int hRoi) {
  const CRoi* roi = Roi(hRoi);
  return roi != nullptr && roi->Visible();
}

void Pictor::SetRoiCaptionVisible(int hRoi, bool bVisible) {
  if (CRoi* roi = Roi(hRoi)) {
    roi->SetCaptionVisible(bVisible);
    RepaintRule();
  }
}

bool Pictor::GetRoiCaptionVisible(int hRoi) {
  const CRoi* roi = Roi(hRoi);
  return roi != nullptr && roi->CaptionVisible();
}

void Pictor::SetRoiActiveBorder(int hRoi, bool bActive) {
  if (CRoi* roi = Roi(hRoi)) {
    roi->SetActiveBorder(bActive);
    RepaintRule();
  }
}

bool Pictor::GetRoiActiveBorder(int hRoi) {
  const CRoi* roi = Roi(hRoi);
  return roi != nullptr && roi->ActiveBorder();
}

void Pictor::SetRoiColor(int hRoi, uint Color) {
  if (CRoi* roi = Roi(hRoi)) {
    // The translated colour is what gets stored, so GetRoiColor may return another number than the
    // one passed in.
    roi->SetColour(TranslateOleColour(Color));
    RepaintRule();
  }
}

uint Pictor::GetRoiColor(int hRoi) {
  const CRoi* roi = Roi(hRoi);
  return roi != nullptr ? roi->Colour() : 0;
}

void Pictor::SetRoiCaption(int hRoi, const QString& sRoiText) {
  if (CRoi* roi = Roi(hRoi)) {
    roi->SetCaption(sRoiText);
    RepaintRule();
  }
}

QString Pictor::GetRoiCaption(int hRoi) {
  const CRoi* roi = Roi(hRoi);
  return roi != nullptr ? roi->Caption() : QString();
}

// ---- lines ----

int Pictor::AddLinePt(int x1, int y1, int x2, int y2) {
  int32_t id = 0;
  {
    Guard guard(PictorLock());
    // Same order as in AddRoi: id, insertion and ClampObjects under one hold of the lock, the
    // repaint after it.
    id = NextId();
    m_lines.push_back(std::make_unique<CLinePt>(id, x1, y1, x2, y2));
    ClampObjects();
  }
  RepaintRule();
  return id;
}

void Pictor::DeleteLinePt(int hLinePt) {
  {
    Guard guard(PictorLock());
    if (Line(hLinePt) == nullptr) return;
    std::erase_if(m_lines, [hLinePt](const auto& line) { return line->Id() == hLinePt; });
  }
  RepaintRule();
}

// Sets both end points without emitting LinePtChanged; SetLinePt does the same and emits it.
void Pictor::LinePtMove(int hPinePt, int x1, int y1, int x2, int y2) {
  {
    Guard guard(PictorLock());
    CLinePt* line = Line(hPinePt);
    if (line == nullptr) return;
    line->SetPoints(x1, y1, x2, y2);
    ClampObjects();
  }
  RepaintRule();
}

void Pictor::SetLinePt(int hLinePt, int x1, int y1, int x2, int y2) {
  const CLinePt* line = nullptr;
  {
    Guard guard(PictorLock());
    CLinePt* found = Line(hLinePt);
    if (found == nullptr) return;
    found->SetPoints(x1, y1, x2, y2);
    ClampObjects();
    line = found;
  }
  // Sent after the inner block, so handlers do not run under this member's hold on the lock. Here
  // the signal precedes the repaint; SetRoi and SetLinePtDirection repaint first.
  emit LinePtChanged(hLinePt, line->X1(), line->Y1(), line->X2(), line->Y2());
  RepaintRule();
}

void Pictor::GetLinePt(int hLinePt, int* x1, int* y1, int* x2, int* y2) {
  for (int* out : {x1, y1, x2, y2}) {
    if (out != nullptr) *out = 0;
  }
  const CLinePt* line = Line(hLinePt);
  if (line == nullptr) return;
  if (x1 != nullptr) *x1 = line->X1();
  if (y1 != nullptr) *y1 = line->Y1();
  if (x2 != nullptr) *x2 = line->X2();
  if (y2 != nullptr) *y2 = line->Y2();
}

int Pictor::GetLinePtX1(int hLinePt) {
  const CLinePt* line = Line(hLinePt);
  return line != nullptr ? line->X1() : 0;
}

int Pictor::GetLinePtX2(int hLinePt) {
  const CLinePt* line = Line(hLinePt);
  return line != nullptr ? line->X2() : 0;
}

int Pictor::GetLinePtY1(int hLinePt) {
  const CLinePt* line = Line(hLinePt);
  return line != nullptr ? line->Y1() : 0;
}

int Pictor::GetLinePtY2(int hLinePt) {
  const CLinePt* line = Line(hLinePt);
  return line != nullptr ? line->Y2() : 0;
}

double Pictor::GetLinePtLength(int hLinePt) {
  const CLinePt* line = Line(hLinePt);
  return line != nullptr ? line->Length() : 0.0;
}

void Pictor::SetLinePtVisible(int hLinePt, bool bVisible) {
  if (CLinePt* line = Line(hLinePt)) {
    line->SetVisible(bVisible);
    RepaintRule();
  }
}

bool Pictor::GetLinePtVisible(int hLinePt) {
  const CLinePt* line = Line(hLinePt);
  return line != nullptr && line->Visible();
}

void Pictor::SetLinePtParallelVisible(int hLinePt, bool Visible) {
  if (CLinePt* line = Line(hLinePt)) {
    line->SetParallelVisible(Visible);
    RepaintRule();
  }
}

bool Pictor::GetLinePtParallelVisible(int hLinePt) {
  const CLinePt* line = Line(hLinePt);
  return line != nullptr && line->ParallelVisible();
}

void Pictor::SetLinePtPointVisible(int hLinePt, bool Visible) {
  if (CLinePt* line = Line(hLinePt)) {
    line->SetPointVisible(Visible);
    RepaintRule();
  }
}

bool Pictor::GetLinePtPointVisible(int hLinePt) {
  const CLinePt* line = Line(hLinePt);
  return line != nullptr && line->PointVisible();
}

void Pictor::SetLinePtActiveLine(int hLinePt, bool bActive) {
  if (CLinePt* line = Line(hLinePt)) {
    line->SetActiveLine(bActive);
    RepaintRule();
  }
}

bool Pictor::GetLinePtActiveLine(int hLinePt) {
  const CLinePt* line = Line(hLinePt);
  return line != nullptr && line->ActiveLine();
}

void Pictor::SetLinePtColor(int hLinePt, uint Color) {
  if (CLinePt* line = Line(hLinePt)) {
    line->SetColour(TranslateOleColour(Color));
    RepaintRule();
  }
}

uint Pictor::GetLinePtColor(int hLinePt) {
  const CLinePt* line = Line(hLinePt);
  return line != nullptr ? line->Colour() : 0;
}

void Pictor::SetLinePtParallelColor(int hLinePt, uint Color) {
  if (CLinePt* line = Line(hLinePt)) {
    line->SetParallelColour(TranslateOleColour(Color));
    RepaintRule();
  }
}

uint Pictor::GetLinePtParallelColor(int hLinePt) {
  const CLinePt* line = Line(hLinePt);
  return line != nullptr ? line->ParallelColour() : 0;
}

// Stores the value without a repaint, unlike the visibility and colour setters; line space and
// gradient are handled the same way.
void Pictor::SetLinePtLines(int hLinePt, int Lines) {
  if (CLinePt* line = Line(hLinePt)) line->SetLines(Lines);
}

int Pictor::GetLinePtLines(int hLinePt) {
  const CLinePt* line = Line(hLinePt);
  return line != nullptr ? line->Lines() : 0;
}

void Pictor::SetLinePtLineSpace(int hLinePt, double LineSpace) {
  if (CLinePt* line = Line(hLinePt)) line->SetLineSpace(LineSpace);
}

double Pictor::GetLinePtLineSpace(int hLinePt) {
  const CLinePt* line = Line(hLinePt);
  return line != nullptr ? line->LineSpace() : 0.0;
}

void Pictor::SetLinePtGradient(int hLinePt, int Gradient) {
  if (CLinePt* line = Line(hLinePt)) line->SetGradient(Gradient);
}

int Pictor::GetLinePtGradient(int hLinePt) {
  const CLinePt* line = Line(hLinePt);
  return line != nullptr ? line->Gradient() : 0;
}

void Pictor::SetLinePtTranslation(int hLinePt, int Translation) {
  CLinePt* line = Line(hLinePt);
  if (line == nullptr) return;
  // Both ends are valid values. The check relies on these two constants being the lowest and
  // highest of their range, so a new value must lie between them or the check must change. A
  // rejected value leaves the line as it was.
  if (Translation < TRANSLATION_EITHER || Translation > TRANSLATION_NEGATIVE) {
    Raise(kInvalidArgument, QString::fromUtf8("Üngültiger Wert für Translation!"));
    return;
  }
  line->SetTranslation(Translation);
}

int Pictor::GetLinePtTranslation(int hLinePt) {
  const CLinePt* line = Line(hLinePt);
  return line != nullptr ? line->Translation() : 0;
}

void Pictor::SetLinePtDirection(int hLinePt, int Direction) {
  const CLinePt* line = nullptr;
  {
    Guard guard(PictorLock());
    CLinePt* found = Line(hLinePt);
    if (found == nullptr) return;
    // Checked after the handle, so a call with both wrong raises only the missing line. Both
    // limits are valid directions.
    if (Direction < LD_NORTH || Direction > LD_FREE) {
      Raise(kInvalidArgument, QString::fromUtf8("Ungültige Richtung!"));
      return;
    }
    found->SetDirection(Direction);
    line = found;
  }
  RepaintRule();
  // Carries the end points as read after SetDirection, not those from before the call.
  emit LinePtChanged(hLinePt, line->X1(), line->Y1(), line->X2(), line->Y2());
}

int Pictor::GetLinePtDirection(int hLinePt) {
  const CLinePt* line = Line(hLinePt);
  return line != nullptr ? line->Direction() : 0;
}

void Pictor::SetLinePtPixelSpan(int hLinePt, int PixelSpan) {
  // LinePtCompute and FillLinePtDataStructure hold the same lock throughout their work, so the
  // span cannot change through this member while they run.
  Guard guard(PictorLock());
  if (CLinePt* line = Line(hLinePt)) line->SetPixelSpan(PixelSpan);
}

int Pictor::GetLinePtPixelSpan(int hLinePt) {
  const CLinePt* line = Line(hLinePt);
  return line != nullptr ? line->PixelSpan() : 0;
}

void Pictor::SetLinePtMinLength(int hLinePt, int minLength) {
  if (CLinePt* line = Line(hLinePt)) {
    line->SetMinLength(minLength);
    RepaintRule();
  }
}

int Pictor::GetLinePtMinLength(int hLinePt) {
  const CLinePt* line = Line(hLinePt);
  return line != nullptr ? line->MinLength() : 0;
}

void Pictor::SetLinePtIncLength(int hLinePt, int IncLength) {
  if (CLinePt* line = Line(hLinePt)) {
    line->SetIncrement(IncLength);
    RepaintRule();
  }
}

int Pictor::GetLinePtIncLength(int hLinePt) {
  const CLinePt* line = Line(hLinePt);
  return line != nullptr ? line->Increment() : 0;
}

// Returns the edge kept in the line, without computing it; LinePtCompute has to have found one
// first. Since 0, 0 may be a real point, callers must go by the return value.
bool Pictor::GetLinePtPoint(int hLinePt, int* x, int* y) {
  if (x != nullptr) *x = 0;
  if (y != nullptr) *y = 0;
  const CLinePt* line = Line(hLinePt);
  if (line == nullptr || !line->EdgeValid()) return false;
  if (x != nullptr) *x = line->EdgeX();
  if (y != nullptr) *y = line->EdgeY();
  return true;
}

// Samples the picture along the line, stores the samples in the line and searches them for the
// edge. True means that all three steps succeeded; GetLinePtPoint then reads the result.
bool Pictor::LinePtCompute(int hLinePt) {
  try {
    // Inside the try block, so unwinding releases this hold on the lock before the handler raises
    // the error.
    Guard guard(PictorLock());
    CLinePt* line = Line(hLinePt);
    if (line == nullptr) return false;
    LinePtData samples;
    // Done before sampling, so that a failure in either of the next two steps does not leave the
    // edge of an earlier run looking valid.
    line->InvalidateEdge();
    // The two flags are grey and source, in the order FillLinePtDataStructure passes them: the
    // edge search works on grey samples.
    if (!m_image.FillLinePt(line->X1(), line->Y1(), line->X2(), line->Y2(), &samples, true, false)) return false;
    if (!line->StoreSamples(samples)) return false;
    return line->FindEdge();
  } catch (const CPictorException& error) {
    Raise(kStoreFailure, QString::fromStdString(error.Description()));
    return false;
  }
}

// The sampling half of LinePtCompute with the flags chosen by the caller. It calls neither
// InvalidateEdge nor FindEdge itself.
bool Pictor::FillLinePtDataStructure(int hLinePt, bool Grey, bool Source) {
  try {
    Guard guard(PictorLock());
    CLinePt* line = Line(hLinePt);
    if (line == nullptr) return false;
    LinePtData samples;
    if (!m_image.FillLinePt(line->X1(), line->Y1(), line->X2(), line->Y2(), &samples, Grey, Source)) return false;
    return line->StoreSamples(samples);
  } catch (const CPictorException& error) {
    // Only CPictorException is turned into a raised error; other exceptions pass on to the caller.
    Raise(kStoreFailure, QString::fromStdString(error.Description()));
    return false;
  }
}

// Hands out the address of the line's own record, not a copy. The lock covers the lookup and ends
// on return; CopyLinePtData copies the pixels while holding it.
qintptr Pictor::GetLinePtData(int hLinePt) {
  Guard guard(PictorLock());
  CLinePt* line = Line(hLinePt);
  return line != nullptr ? reinterpret_cast<qintptr>(&line->SamplesRecord()) : 0;
}

bool Pictor::CopyLinePtData(int hLinePt, qintptr pBuffer, int cbBuffer, int* PixelCount, int* Bpp) {
  if (PixelCount != nullptr) *PixelCount = 0;
  if (Bpp != nullptr) *Bpp = 0;
  Guard guard(PictorLock());
  const CLinePt* line = Line(hLinePt);
  if (line == nullptr) return false;
  const LinePtData& data = line->Samples();
  // Widened before multiplying, since the bit count can exceed 32 bits: 100,000,000 pixels of 24
  // bits make 2,400,000,000. For 100 pixels of 24 bits the result is 300 bytes.
  const int64_t bytes = int64_t(data.lPixelCount) * data.lBpp / 8;
  // With 300 bytes to copy, a buffer of 299 is refused as a whole; there is no partial copy. Both
  // counts then stay 0, so the needed size is not reported.
  if (data.pbBits == nullptr || pBuffer == 0 || cbBuffer < bytes) return false;
  std::memcpy(reinterpret_cast<void*>(pBuffer), data.pbBits, size_t(bytes));
  if (PixelCount != nullptr) *PixelCount = data.lPixelCount;
  if (Bpp != nullptr) *Bpp = data.lBpp;
  return true;
}
