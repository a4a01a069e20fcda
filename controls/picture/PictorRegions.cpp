// The region and line members (the objects themselves come with their own
// classes); until then no handle names an object.

#include "Pictor.h"

namespace {

const QString kRoiMissing = QStringLiteral("Roi nicht vorhanden!");
const QString kLinePtMissing = QStringLiteral("LinePt nicht vorhanden!");

}  // namespace

void Pictor::DeleteRoi(int hRoi) {
  (void)hRoi;
  Raise(kInvalidArgument, kRoiMissing);
}

int Pictor::AddRoi(int x, int y, int Width, int Height) {
  (void)x, (void)y, (void)Width, (void)Height;
  return 0;
}

void Pictor::SetRoiColor(int hRoi, uint Color) {
  (void)Color;
  (void)hRoi;
  Raise(kInvalidArgument, kRoiMissing);
}

void Pictor::SetRoiCaption(int hRoi, const QString& sRoiText) {
  (void)sRoiText;
  (void)hRoi;
  Raise(kInvalidArgument, kRoiMissing);
}

int Pictor::GetRoiLeft(int hRoi) {
  (void)hRoi;
  Raise(kInvalidArgument, kRoiMissing);
  return 0;
}

int Pictor::GetRoiRight(int hRoi) {
  (void)hRoi;
  Raise(kInvalidArgument, kRoiMissing);
  return 0;
}

int Pictor::GetRoiTop(int hRoi) {
  (void)hRoi;
  Raise(kInvalidArgument, kRoiMissing);
  return 0;
}

int Pictor::GetRoiBottom(int hRoi) {
  (void)hRoi;
  Raise(kInvalidArgument, kRoiMissing);
  return 0;
}

int Pictor::GetRoiWidth(int hRoi) {
  (void)hRoi;
  Raise(kInvalidArgument, kRoiMissing);
  return 0;
}

int Pictor::GetRoiHeight(int hRoi) {
  (void)hRoi;
  Raise(kInvalidArgument, kRoiMissing);
  return 0;
}

bool Pictor::GetRoiCaptionVisible(int hRoi) {
  (void)hRoi;
  Raise(kInvalidArgument, kRoiMissing);
  return false;
}

void Pictor::SetRoiCaptionVisible(int hRoi, bool bVisible) {
  (void)bVisible;
  (void)hRoi;
  Raise(kInvalidArgument, kRoiMissing);
}

void Pictor::SetRoiVisible(int hRoi, bool bVisible) {
  (void)bVisible;
  (void)hRoi;
  Raise(kInvalidArgument, kRoiMissing);
}

bool Pictor::GetRoiVisible(int hRoi) {
  (void)hRoi;
  Raise(kInvalidArgument, kRoiMissing);
  return false;
}

void Pictor::RoiMove(int hRoi, int x, int y, int Width, int Height) {
  (void)x, (void)y, (void)Width, (void)Height;
  (void)hRoi;
  Raise(kInvalidArgument, kRoiMissing);
}

int Pictor::AddLinePt(int x1, int y1, int x2, int y2) {
  (void)x1, (void)y1, (void)x2, (void)y2;
  return 0;
}

int Pictor::GetLinePtX1(int hLinePt) {
  (void)hLinePt;
  Raise(kInvalidArgument, kLinePtMissing);
  return 0;
}

int Pictor::GetLinePtX2(int hLinePt) {
  (void)hLinePt;
  Raise(kInvalidArgument, kLinePtMissing);
  return 0;
}

int Pictor::GetLinePtY1(int hLinePt) {
  (void)hLinePt;
  Raise(kInvalidArgument, kLinePtMissing);
  return 0;
}

int Pictor::GetLinePtY2(int hLinePt) {
  (void)hLinePt;
  Raise(kInvalidArgument, kLinePtMissing);
  return 0;
}

bool Pictor::GetLinePtVisible(int hLinePt) {
  (void)hLinePt;
  Raise(kInvalidArgument, kLinePtMissing);
  return false;
}

void Pictor::SetLinePtVisible(int hLinePt, bool bVisible) {
  (void)bVisible;
  (void)hLinePt;
  Raise(kInvalidArgument, kLinePtMissing);
}

void Pictor::SetRoi(int hRoi, int left, int top, int Width, int Height) {
  (void)left, (void)top, (void)Width, (void)Height;
  (void)hRoi;
  Raise(kInvalidArgument, kRoiMissing);
}

void Pictor::GetRoi(int hRoi, int* left, int* top, int* Width, int* Height) {
  if (left != nullptr) *left = 0;
  if (top != nullptr) *top = 0;
  if (Width != nullptr) *Width = 0;
  if (Height != nullptr) *Height = 0;
  (void)hRoi;
  Raise(kInvalidArgument, kRoiMissing);
}

void Pictor::SetLinePt(int hLinePt, int x1, int y1, int x2, int y2) {
  (void)x1, (void)y1, (void)x2, (void)y2;
  (void)hLinePt;
  Raise(kInvalidArgument, kLinePtMissing);
}

double Pictor::GetLinePtLength(int hLinePt) {
  (void)hLinePt;
  Raise(kInvalidArgument, kLinePtMissing);
  return 0;
}

uint Pictor::GetRoiColor(int hRoi) {
  (void)hRoi;
  Raise(kInvalidArgument, kRoiMissing);
  return 0;
}

void Pictor::SetLinePtColor(int hLinePt, uint Color) {
  (void)Color;
  (void)hLinePt;
  Raise(kInvalidArgument, kLinePtMissing);
}

void Pictor::GetLinePt(int hLinePt, int* x1, int* y1, int* x2, int* y2) {
  if (x1 != nullptr) *x1 = 0;
  if (y1 != nullptr) *y1 = 0;
  if (x2 != nullptr) *x2 = 0;
  if (y2 != nullptr) *y2 = 0;
  (void)hLinePt;
  Raise(kInvalidArgument, kLinePtMissing);
}

void Pictor::DeleteLinePt(int hLinePt) {
  (void)hLinePt;
  Raise(kInvalidArgument, kLinePtMissing);
}

QString Pictor::GetRoiCaption(int hRoi) {
  (void)hRoi;
  Raise(kInvalidArgument, kRoiMissing);
  return QString();
}

void Pictor::SetLinePtGradient(int hLinePt, int Gradient) {
  (void)Gradient;
  (void)hLinePt;
  Raise(kInvalidArgument, kLinePtMissing);
}

int Pictor::GetLinePtGradient(int hLinePt) {
  (void)hLinePt;
  Raise(kInvalidArgument, kLinePtMissing);
  return 0;
}

int Pictor::GetLinePtDirection(int hLinePt) {
  (void)hLinePt;
  Raise(kInvalidArgument, kLinePtMissing);
  return 0;
}

void Pictor::SetLinePtDirection(int hLinePt, int Direction) {
  (void)Direction;
  (void)hLinePt;
  Raise(kInvalidArgument, kLinePtMissing);
}

void Pictor::SetLinePtLines(int hLinePt, int Lines) {
  (void)Lines;
  (void)hLinePt;
  Raise(kInvalidArgument, kLinePtMissing);
}

int Pictor::GetLinePtLines(int hLinePt) {
  (void)hLinePt;
  Raise(kInvalidArgument, kLinePtMissing);
  return 0;
}

double Pictor::GetLinePtLineSpace(int hLinePt) {
  (void)hLinePt;
  Raise(kInvalidArgument, kLinePtMissing);
  return 0;
}

void Pictor::SetLinePtLineSpace(int hLinePt, double LineSpace) {
  (void)LineSpace;
  (void)hLinePt;
  Raise(kInvalidArgument, kLinePtMissing);
}

void Pictor::SetLinePtParallelVisible(int hLinePt, bool Visible) {
  (void)Visible;
  (void)hLinePt;
  Raise(kInvalidArgument, kLinePtMissing);
}

bool Pictor::GetLinePtParallelVisible(int hLinePt) {
  (void)hLinePt;
  Raise(kInvalidArgument, kLinePtMissing);
  return false;
}

int Pictor::GetLinePtPixelSpan(int hLinePt) {
  (void)hLinePt;
  Raise(kInvalidArgument, kLinePtMissing);
  return 0;
}

void Pictor::SetLinePtPixelSpan(int hLinePt, int PixelSpan) {
  (void)PixelSpan;
  (void)hLinePt;
  Raise(kInvalidArgument, kLinePtMissing);
}

void Pictor::SetLinePtParallelColor(int hLinePt, uint Color) {
  (void)Color;
  (void)hLinePt;
  Raise(kInvalidArgument, kLinePtMissing);
}

void Pictor::SetLinePtTranslation(int hLinePt, int Translation) {
  (void)Translation;
  (void)hLinePt;
  Raise(kInvalidArgument, kLinePtMissing);
}

uint Pictor::GetLinePtParallelColor(int hLinePt) {
  (void)hLinePt;
  Raise(kInvalidArgument, kLinePtMissing);
  return 0;
}

int Pictor::GetLinePtTranslation(int hLinePt) {
  (void)hLinePt;
  Raise(kInvalidArgument, kLinePtMissing);
  return 0;
}

uint Pictor::GetLinePtColor(int hLinePt) {
  (void)hLinePt;
  Raise(kInvalidArgument, kLinePtMissing);
  return 0;
}

bool Pictor::LinePtCompute(int hLinePt) {
  (void)hLinePt;
  Raise(kInvalidArgument, kLinePtMissing);
  return false;
}

bool Pictor::GetLinePtPointVisible(int hLinePt) {
  (void)hLinePt;
  Raise(kInvalidArgument, kLinePtMissing);
  return false;
}

void Pictor::SetLinePtPointVisible(int hLinePt, bool Visible) {
  (void)Visible;
  (void)hLinePt;
  Raise(kInvalidArgument, kLinePtMissing);
}

bool Pictor::GetLinePtPoint(int hLinePt, int* x, int* y) {
  if (x != nullptr) *x = 0;
  if (y != nullptr) *y = 0;
  (void)hLinePt;
  Raise(kInvalidArgument, kLinePtMissing);
  return false;
}

bool Pictor::FillLinePtDataStructure(int hLinePt, bool Grey, bool Source) {
  (void)Grey, (void)Source;
  (void)hLinePt;
  Raise(kInvalidArgument, kLinePtMissing);
  return false;
}

qintptr Pictor::GetLinePtData(int hLinePt) {
  (void)hLinePt;
  Raise(kInvalidArgument, kLinePtMissing);
  return 0;
}

bool Pictor::CopyLinePtData(int hLinePt, qintptr pBuffer, int cbBuffer, int* PixelCount, int* Bpp) {
  if (PixelCount != nullptr) *PixelCount = 0;
  if (Bpp != nullptr) *Bpp = 0;
  (void)pBuffer, (void)cbBuffer;
  (void)hLinePt;
  Raise(kInvalidArgument, kLinePtMissing);
  return false;
}

bool Pictor::GetRoiActiveBorder(int hRoi) {
  (void)hRoi;
  Raise(kInvalidArgument, kRoiMissing);
  return false;
}

bool Pictor::GetLinePtActiveLine(int hLinePt) {
  (void)hLinePt;
  Raise(kInvalidArgument, kLinePtMissing);
  return false;
}

void Pictor::SetLinePtActiveLine(int hLinePt, bool bActive) {
  (void)bActive;
  (void)hLinePt;
  Raise(kInvalidArgument, kLinePtMissing);
}

void Pictor::SetRoiActiveBorder(int hRoi, bool bActive) {
  (void)bActive;
  (void)hRoi;
  Raise(kInvalidArgument, kRoiMissing);
}

void Pictor::LinePtMove(int hPinePt, int x1, int y1, int x2, int y2) {
  (void)x1, (void)y1, (void)x2, (void)y2;
  (void)hPinePt;
  Raise(kInvalidArgument, kLinePtMissing);
}

void Pictor::SetLinePtMinLength(int hLinePt, int minLength) {
  (void)minLength;
  (void)hLinePt;
  Raise(kInvalidArgument, kLinePtMissing);
}

int Pictor::GetLinePtMinLength(int hLinePt) {
  (void)hLinePt;
  Raise(kInvalidArgument, kLinePtMissing);
  return 0;
}

void Pictor::SetLinePtIncLength(int hLinePt, int IncLength) {
  (void)IncLength;
  (void)hLinePt;
  Raise(kInvalidArgument, kLinePtMissing);
}

int Pictor::GetLinePtIncLength(int hLinePt) {
  (void)hLinePt;
  Raise(kInvalidArgument, kLinePtMissing);
  return 0;
}
