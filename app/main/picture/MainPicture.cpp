/*
 * Passes each picture call on to whichever view is current: the adapter given to SetTarget, or a
 * plain IPictureView while there is none. To() makes that choice anew on every call, so callers
 * can keep one MainPicture while adapters come and go. The forwarders add no checks, conversions
 * or stored values; arguments, results and output parameters are those of the chosen view.
 * Whatever was set on one view is therefore not carried over to the next.
 */
#include "picture/MainPicture.h"

// The fallback is created once and kept for the object's whole life, so calls have somewhere to go
// before the first SetTarget. IPictureView can be created as it is, which means that its members
// have bodies of their own.
MainPicture::MainPicture() : m_none(std::make_unique<IPictureView>()) {}
MainPicture::~MainPicture() = default;

// Takes ownership and destroys the previous adapter at once, so no call into that adapter may
// still be running. Passing null brings the fallback back into use.
void MainPicture::SetTarget(std::unique_ptr<IPictureView> target) { m_target = std::move(target); }

// Being const, this serves getters and setters alike: constness of the object does not extend to
// the view its pointers lead to.
IPictureView& MainPicture::To() const { return m_target ? *m_target : *m_none; }

// The id comes from the current view and has meaning only there. After SetTarget, regions have to
// be added again and their new ids used.
int32_t MainPicture::AddRoi(int32_t left, int32_t top, int32_t width, int32_t height) { return To().AddRoi(left, top, width, height); }
void MainPicture::DeleteRoi(int32_t id) { To().DeleteRoi(id); }
void MainPicture::RoiMove(int32_t id, int32_t left, int32_t top, int32_t width, int32_t height) { To().RoiMove(id, left, top, width, height); }
void MainPicture::SetRoiColor(int32_t id, int32_t colour) { To().SetRoiColor(id, colour); }
void MainPicture::SetRoiCaption(int32_t id, const std::string& caption) { To().SetRoiCaption(id, caption); }
void MainPicture::SetRoiActiveBorder(int32_t id, bool active) { To().SetRoiActiveBorder(id, active); }
int32_t MainPicture::BayerFilterStart() const { return To().BayerFilterStart(); }
void MainPicture::SetBayerFilterStart(int32_t pattern) { To().SetBayerFilterStart(pattern); }
// The three factors are filled in by the view; nothing is preset here, so callers should give them
// starting values if they depend on them.
void MainPicture::GetBayerFactors(double& red, double& green, double& blue) const { To().GetBayerFactors(red, green, blue); }
void MainPicture::SetBayerFactors(double red, double green, double blue) { To().SetBayerFactors(red, green, blue); }
int32_t MainPicture::ImageWidth() const { return To().ImageWidth(); }
int32_t MainPicture::ImageHeight() const { return To().ImageHeight(); }
bool MainPicture::Paint() const { return To().Paint(); }
void MainPicture::SetPaint(bool paint) { To().SetPaint(paint); }
void MainPicture::Refresh() { To().Refresh(); }
bool MainPicture::InfotextVisible() const { return To().InfotextVisible(); }
void MainPicture::SetInfotextVisible(bool visible) { To().SetInfotextVisible(visible); }
void MainPicture::ReserveInfoTextLen(int32_t length, int32_t height) { To().ReserveInfoTextLen(length, height); }
// The buffer travels as a plain address, with nothing copied or measured here. Width, height and
// bpp must describe it correctly, as the view has no other information from this call.
bool MainPicture::SetBayerPicture(intptr_t buffer, int32_t width, int32_t height, int32_t bpp) { return To().SetBayerPicture(buffer, width, height, bpp); }
bool MainPicture::SetColorPicture(intptr_t buffer, int32_t width, int32_t height, int32_t bpp) { return To().SetColorPicture(buffer, width, height, bpp); }
bool MainPicture::BinBayerPicture(intptr_t buffer, int32_t width, int32_t height, int32_t bpp) { return To().BinBayerPicture(buffer, width, height, bpp); }
void MainPicture::ResetImagePointers() { To().ResetImagePointers(); }
int32_t MainPicture::GetSourceGreyLevel(int32_t x, int32_t y) const { return To().GetSourceGreyLevel(x, y); }
void MainPicture::SetInfoText(const std::string& line1, const std::string& line2) { To().SetInfoText(line1, line2); }
void MainPicture::SetRoiVisible(int32_t id, bool visible) { To().SetRoiVisible(id, visible); }
void MainPicture::SetViewCenter(bool centre) { To().SetViewCenter(centre); }
bool MainPicture::ViewFlip() const { return To().ViewFlip(); }
void MainPicture::SetViewFlip(bool flip) { To().SetViewFlip(flip); }
bool MainPicture::GetFileInfo(const std::string& file, int32_t& width, int32_t& height, int32_t& byteWidth, int32_t& bpp) { return To().GetFileInfo(file, width, height, byteWidth, bpp); }
// The caller provides the memory and states its size; GetFileInfo above reports the dimensions
// from which that size can be worked out.
bool MainPicture::CopyFileBitsToBuffer(const std::string& file, intptr_t buffer, int32_t size) { return To().CopyFileBitsToBuffer(file, buffer, size); }
bool MainPicture::BMPopen(const std::string& file) { return To().BMPopen(file); }
double MainPicture::ViewZoom() const { return To().ViewZoom(); }
// A zoom set while no control is attached goes to the fallback and is not repeated when an adapter
// arrives. The same holds for the fit, brightness and contrast settings below.
void MainPicture::SetViewZoom(double zoom) { To().SetViewZoom(zoom); }
bool MainPicture::ViewFitWin() const { return To().ViewFitWin(); }
void MainPicture::SetViewFitWin(bool fit) { To().SetViewFitWin(fit); }
double MainPicture::DisplayBasicBrightness() const { return To().DisplayBasicBrightness(); }
void MainPicture::SetDisplayBasicBrightness(double value) { To().SetDisplayBasicBrightness(value); }
double MainPicture::DisplayContrast() const { return To().DisplayContrast(); }
void MainPicture::SetDisplayContrast(double value) { To().SetDisplayContrast(value); }
int32_t MainPicture::DisplayContrastBase() const { return To().DisplayContrastBase(); }
void MainPicture::SetDisplayContrastBase(int32_t value) { To().SetDisplayContrastBase(value); }
int32_t MainPicture::GetRoiLeft(int32_t id) const { return To().GetRoiLeft(id); }
int32_t MainPicture::GetRoiTop(int32_t id) const { return To().GetRoiTop(id); }
int32_t MainPicture::GetRoiWidth(int32_t id) const { return To().GetRoiWidth(id); }
int32_t MainPicture::GetRoiHeight(int32_t id) const { return To().GetRoiHeight(id); }
// Line ids follow the same rule as region ids: they belong to the view that returned them.
int32_t MainPicture::AddLinePt(int32_t x1, int32_t y1, int32_t x2, int32_t y2) { return To().AddLinePt(x1, y1, x2, y2); }
void MainPicture::DeleteLinePt(int32_t id) { To().DeleteLinePt(id); }
void MainPicture::SetLinePtColor(int32_t id, uint32_t colour) { To().SetLinePtColor(id, colour); }
void MainPicture::SetLinePtVisible(int32_t id, bool visible) { To().SetLinePtVisible(id, visible); }
void MainPicture::SetLinePtLines(int32_t id, int32_t lines) { To().SetLinePtLines(id, lines); }
double MainPicture::GetLinePtLength(int32_t id) const { return To().GetLinePtLength(id); }
int32_t MainPicture::BayerFilterMethod() const { return To().BayerFilterMethod(); }
void MainPicture::SetBayerFilterMethod(int32_t method) { To().SetBayerFilterMethod(method); }
void MainPicture::SetLinePtLineSpace(int32_t id, double space) { To().SetLinePtLineSpace(id, space); }
void MainPicture::SetLinePtGradient(int32_t id, int32_t gradient) { To().SetLinePtGradient(id, gradient); }
void MainPicture::SetLinePtParallelVisible(int32_t id, bool visible) { To().SetLinePtParallelVisible(id, visible); }
void MainPicture::SetLinePtActiveLine(int32_t id, bool active) { To().SetLinePtActiveLine(id, active); }
uint32_t MainPicture::GetColor(int32_t x, int32_t y) const { return To().GetColor(x, y); }
bool MainPicture::SetBayerWhite() { return To().SetBayerWhite(); }
void MainPicture::ResetBayerWhite() { To().ResetBayerWhite(); }
// Ask again after SetTarget, since the number belongs to the view that was current when it was
// read.
intptr_t MainPicture::lpCtrl() const { return To().lpCtrl(); }
int32_t MainPicture::ImageFullHeight() const { return To().ImageFullHeight(); }
int32_t MainPicture::ImageBits() const { return To().ImageBits(); }
intptr_t MainPicture::lpImageBox() { return To().lpImageBox(); }
// The result is the view's own; without a control it is whatever the fallback answers.
bool MainPicture::BMPsave(const std::string& file) { return To().BMPsave(file); }
bool MainPicture::CopyToClipboard() { return To().CopyToClipboard(); }
