/*
 * Declares a Qt widget that displays a picture or a histogram and can be driven by name through
 * its meta-object as well as by direct calls. Getters mostly read the image store, the view or a
 * plain field, while a change to the store goes through ChangeStore, which ends in the repaint
 * rule and so in paintEvent. Mouse input runs the other way: the Qt event handlers serve a
 * MouseTracker, whose callbacks reach the control through the nested TrackerEvents and leave as
 * signals. Regions and lines are named by integer handles, which have to be looked up again on
 * each call. Controls can refer to each other by address, so they share one re-entrant lock and a
 * test for whether a control is still alive.
 */
#pragma once

#include <QPoint>
#include <QString>
#include <QVariantMap>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "AutomationObject.h"
#include "CImage.h"
#include "MouseTracker.h"
#include "PictorCursor.h"
#include "PictorObjects.h"
#include "PictorRect.h"
#include "PictorTypes.h"
#include "PictorView.h"
#include "QvExport.h"

// The picture display control: a host hands it the address of a frame in
// the host's own memory and the control shows it through its image store
// (lookup table, Bayer colour, info text rows) with zoom and pan, regions and
// lines, or, in histogram mode, plots another control's picture. Its
// dispatch interface is the meta-object below: properties, invokable methods
// and signals with the interface's names, their dispatch ids as class infos
// "DispId.N" ("EventId.N" for the events). A member that raises sets the
// error record (AutomationObject) and returns at once. Runs on its host's
// window thread; the process-wide lock (PictorLock) is held where a member
// changes an image store, a region or line list, or reads another control's
// picture.
class QV_EXPORT Pictor : public QWidget, public qv::platform::AutomationObject {
  Q_OBJECT
  Q_INTERFACES(qv::platform::AutomationObject)

  Q_CLASSINFO("ProgId", "PICTOR.PictorCtrl.1")
  Q_CLASSINFO("TypeLibrary", "PICTORLib 1.0")
  Q_CLASSINFO("Help", "Pictor Control")
  Q_CLASSINFO("DispId.1", "ViewCenter")
  Q_CLASSINFO("DispId.2", "Paint")
  Q_CLASSINFO("DispId.3", "ImageHeight")
  Q_CLASSINFO("DispId.4", "ImageWidth")
  Q_CLASSINFO("DispId.5", "lpCtrl")
  Q_CLASSINFO("DispId.6", "ViewZoom")
  Q_CLASSINFO("DispId.7", "lpImageBox")
  Q_CLASSINFO("DispId.8", "lpSourceImageBox")
  Q_CLASSINFO("DispId.9", "ViewFlip")
  Q_CLASSINFO("DispId.10", "BayerFilterStart")
  Q_CLASSINFO("DispId.11", "InfotextColor")
  Q_CLASSINFO("DispId.12", "InfotextVisible")
  Q_CLASSINFO("DispId.13", "DisplayContrast")
  Q_CLASSINFO("DispId.14", "DisplayBrightness")
  Q_CLASSINFO("DispId.15", "ImageBits")
  Q_CLASSINFO("DispId.16", "SourceBits")
  Q_CLASSINFO("DispId.17", "ViewCX")
  Q_CLASSINFO("DispId.18", "ViewCY")
  Q_CLASSINFO("DispId.19", "ViewFitWin")
  Q_CLASSINFO("DispId.20", "Histogram")
  Q_CLASSINFO("DispId.21", "ImagePointer")
  Q_CLASSINFO("DispId.22", "SourcePointer")
  Q_CLASSINFO("DispId.23", "HistogramRoi")
  Q_CLASSINFO("DispId.24", "HistogramMode")
  Q_CLASSINFO("DispId.25", "BayerMode")
  Q_CLASSINFO("DispId.26", "GreyMode")
  Q_CLASSINFO("DispId.27", "HistogramSource")
  Q_CLASSINFO("DispId.28", "HistogramLine")
  Q_CLASSINFO("DispId.29", "HistogramLines")
  Q_CLASSINFO("DispId.30", "DisplayContrastBase")
  Q_CLASSINFO("DispId.31", "HandleMouse")
  Q_CLASSINFO("DispId.32", "BufferFillMode")
  Q_CLASSINFO("DispId.33", "InfotextBackground")
  Q_CLASSINFO("DispId.34", "BackColor")
  Q_CLASSINFO("DispId.35", "DisplayPointer")
  Q_CLASSINFO("DispId.36", "ImageFullHeight")
  Q_CLASSINFO("DispId.37", "DisplayBasicBrightness")
  Q_CLASSINFO("DispId.38", "DropFileEnabled")
  Q_CLASSINFO("DispId.39", "FastZoomedMove")
  Q_CLASSINFO("DispId.40", "SourcePresent")
  Q_CLASSINFO("DispId.41", "WaitCursorEnabled")
  Q_CLASSINFO("DispId.42", "VersionString")
  Q_CLASSINFO("DispId.43", "HandleLinePt")
  Q_CLASSINFO("DispId.44", "BayerFilterMethod")
  Q_CLASSINFO("DispId.45", "HistogramScaleDistance")
  Q_CLASSINFO("DispId.46", "GetSourceGreyLevel")
  Q_CLASSINFO("DispId.47", "BMPopen")
  Q_CLASSINFO("DispId.48", "BMPsave")
  Q_CLASSINFO("DispId.49", "CopyBitsToBuffer")
  Q_CLASSINFO("DispId.50", "CopyFileBitsToBuffer")
  Q_CLASSINFO("DispId.51", "GetFileInfo")
  Q_CLASSINFO("DispId.52", "DeleteRoi")
  Q_CLASSINFO("DispId.53", "AddRoi")
  Q_CLASSINFO("DispId.54", "SetRoiColor")
  Q_CLASSINFO("DispId.55", "SetBayerPicture")
  Q_CLASSINFO("DispId.56", "SetGreyPicture")
  Q_CLASSINFO("DispId.57", "SetColorPicture")
  Q_CLASSINFO("DispId.58", "SetInfoText")
  Q_CLASSINFO("DispId.59", "ReserveInfoTextLen")
  Q_CLASSINFO("DispId.60", "SetRoiCaption")
  Q_CLASSINFO("DispId.61", "ImageToView")
  Q_CLASSINFO("DispId.62", "ViewToImage")
  Q_CLASSINFO("DispId.63", "GetSourceColor")
  Q_CLASSINFO("DispId.64", "SetBayerWhite")
  Q_CLASSINFO("DispId.65", "BayerWhiteBalance")
  Q_CLASSINFO("DispId.66", "ResetBayerWhite")
  Q_CLASSINFO("DispId.67", "GetRoiLeft")
  Q_CLASSINFO("DispId.68", "GetRoiRight")
  Q_CLASSINFO("DispId.69", "GetRoiTop")
  Q_CLASSINFO("DispId.70", "GetRoiBottom")
  Q_CLASSINFO("DispId.71", "GetRoiWidth")
  Q_CLASSINFO("DispId.72", "GetRoiHeight")
  Q_CLASSINFO("DispId.73", "GetColor")
  Q_CLASSINFO("DispId.74", "GetGreyLevel")
  Q_CLASSINFO("DispId.75", "BMPsaveSource")
  Q_CLASSINFO("DispId.76", "GetRoiCaptionVisible")
  Q_CLASSINFO("DispId.77", "SetRoiCaptionVisible")
  Q_CLASSINFO("DispId.78", "SetRoiVisible")
  Q_CLASSINFO("DispId.79", "GetRoiVisible")
  Q_CLASSINFO("DispId.80", "RoiMove")
  Q_CLASSINFO("DispId.81", "ResetImagePointers")
  Q_CLASSINFO("DispId.82", "RefreshImageBuffer")
  Q_CLASSINFO("DispId.83", "AddLinePt")
  Q_CLASSINFO("DispId.84", "GetLinePtX1")
  Q_CLASSINFO("DispId.85", "GetLinePtX2")
  Q_CLASSINFO("DispId.86", "GetLinePtY1")
  Q_CLASSINFO("DispId.87", "GetLinePtY2")
  Q_CLASSINFO("DispId.88", "GetLinePtVisible")
  Q_CLASSINFO("DispId.89", "SetLinePtVisible")
  Q_CLASSINFO("DispId.90", "SetRoi")
  Q_CLASSINFO("DispId.91", "GetRoi")
  Q_CLASSINFO("DispId.92", "SetLinePt")
  Q_CLASSINFO("DispId.93", "GetLinePtLength")
  Q_CLASSINFO("DispId.94", "GetRoiColor")
  Q_CLASSINFO("DispId.95", "SetLinePtColor")
  Q_CLASSINFO("DispId.96", "GetLinePt")
  Q_CLASSINFO("DispId.97", "DeleteLinePt")
  Q_CLASSINFO("DispId.98", "GetRoiCaption")
  Q_CLASSINFO("DispId.99", "SetLinePtGradient")
  Q_CLASSINFO("DispId.100", "GetLinePtGradient")
  Q_CLASSINFO("DispId.101", "GetLinePtDirection")
  Q_CLASSINFO("DispId.102", "SetLinePtDirection")
  Q_CLASSINFO("DispId.103", "SetLinePtLines")
  Q_CLASSINFO("DispId.104", "GetLinePtLines")
  Q_CLASSINFO("DispId.105", "GetLinePtLineSpace")
  Q_CLASSINFO("DispId.106", "SetLinePtLineSpace")
  Q_CLASSINFO("DispId.107", "SetLinePtParallelVisible")
  Q_CLASSINFO("DispId.108", "GetLinePtParallelVisible")
  Q_CLASSINFO("DispId.109", "GetLinePtPixelSpan")
  Q_CLASSINFO("DispId.110", "SetLinePtPixelSpan")
  Q_CLASSINFO("DispId.111", "SetBayerFactors")
  Q_CLASSINFO("DispId.112", "GetBayerFactors")
  Q_CLASSINFO("DispId.113", "SetLinePtParallelColor")
  Q_CLASSINFO("DispId.114", "SetLinePtTranslation")
  Q_CLASSINFO("DispId.115", "GetLinePtParallelColor")
  Q_CLASSINFO("DispId.116", "GetLinePtTranslation")
  Q_CLASSINFO("DispId.117", "GetLinePtColor")
  Q_CLASSINFO("DispId.118", "LinePtCompute")
  Q_CLASSINFO("DispId.119", "GetSourceBufferSize")
  Q_CLASSINFO("DispId.120", "GetBufferSize")
  Q_CLASSINFO("DispId.121", "CopyToClipboard")
  Q_CLASSINFO("DispId.122", "CopyFromClipboard")
  Q_CLASSINFO("DispId.123", "GetLinePtPointVisible")
  Q_CLASSINFO("DispId.124", "SetLinePtPointVisible")
  Q_CLASSINFO("DispId.125", "GetLinePtPoint")
  Q_CLASSINFO("DispId.126", "FillLinePtDataStructure")
  Q_CLASSINFO("DispId.127", "GetLinePtData")
  Q_CLASSINFO("DispId.128", "CopyLinePtData")
  Q_CLASSINFO("DispId.129", "GetRoiActiveBorder")
  Q_CLASSINFO("DispId.130", "GetLinePtActiveLine")
  Q_CLASSINFO("DispId.131", "SetLinePtActiveLine")
  Q_CLASSINFO("DispId.132", "SetRoiActiveBorder")
  Q_CLASSINFO("DispId.133", "LinePtMove")
  Q_CLASSINFO("DispId.134", "GetInfotext")
  Q_CLASSINFO("DispId.135", "GetInfotextLen")
  Q_CLASSINFO("DispId.136", "BinBayerPicture")
  Q_CLASSINFO("DispId.137", "SetLinePtMinLength")
  Q_CLASSINFO("DispId.138", "GetLinePtMinLength")
  Q_CLASSINFO("DispId.139", "SetLinePtIncLength")
  Q_CLASSINFO("DispId.140", "GetLinePtIncLength")
  Q_CLASSINFO("DispId.-515", "hWnd")
  Q_CLASSINFO("DispId.-514", "Enabled")
  Q_CLASSINFO("DispId.-550", "Refresh")
  Q_CLASSINFO("DispId.-552", "AboutBox")
  Q_CLASSINFO("EventId.1", "MouseMoveUnder")
  Q_CLASSINFO("EventId.2", "Paint")
  Q_CLASSINFO("EventId.3", "MouseDown")
  Q_CLASSINFO("EventId.4", "MouseMove")
  Q_CLASSINFO("EventId.5", "MouseUp")
  Q_CLASSINFO("EventId.6", "RoiMouseDown")
  Q_CLASSINFO("EventId.7", "RoiMouseMove")
  Q_CLASSINFO("EventId.8", "RoiMouseUp")
  Q_CLASSINFO("EventId.9", "BeforeSourceChanging")
  Q_CLASSINFO("EventId.10", "SourceChanged")
  Q_CLASSINFO("EventId.11", "LinePtMouseMove")
  Q_CLASSINFO("EventId.12", "LinePtMouseDown")
  Q_CLASSINFO("EventId.13", "LinePtMouseUp")
  Q_CLASSINFO("EventId.14", "RoiChanged")
  Q_CLASSINFO("EventId.15", "LinePtChanged")
  Q_CLASSINFO("EventId.16", "Drawing")
  Q_CLASSINFO("EventId.17", "ImageMoved")
  Q_CLASSINFO("Help.Paint", "True: Automatisches Neuzeichnen des Steuerelements nach jeder Änderung.")
  Q_CLASSINFO("Help.ViewZoom", "Zoomfaktor des angezeigten Bildes (1.0 = 1:1 bzw. ans Fenster angepasst).")
  Q_CLASSINFO("Help.ViewFlip", "True: Angezeigtes Bild wird an der Horizontalen gespiegelt.")
  Q_CLASSINFO("Help.BayerFilterStart", "Startwert (Startposition) des Bayerfilters.")
  Q_CLASSINFO("Help.InfotextColor", "Textfarbe des Infotextes.")
  Q_CLASSINFO("Help.InfotextVisible", "True: Infotext wird angezeigt.")
  Q_CLASSINFO("Help.DisplayContrast", "Kontrastwert im Intervall [-1.0;1.0|d=0.0].")
  Q_CLASSINFO("Help.DisplayBrightness", "Helligkeitswert (nach Kontrastberechnung) im Intervall [-1.0;1.0|d=0.0].")
  Q_CLASSINFO("Help.ViewFitWin", "True: Zoomfaktor 1.0 bedeutet ans Fenster angepasst.")
  Q_CLASSINFO("Help.Histogram", "True: Histogramm-Modus.")
  Q_CLASSINFO("Help.HistogramMode", "Histogrammart.")
  Q_CLASSINFO("Help.HistogramLines", "Angezeigte Linien bei einem \"Linienhistogramm\".")
  Q_CLASSINFO("Help.DisplayContrastBase",
              "Helligkeitswert, der als Basis für die Kontrastrechnung dient [1;254|d=128]")
  Q_CLASSINFO("Help.HandleMouse", "True: Mausereignisse werden vom Steuerelement ausgewertet.")
  Q_CLASSINFO("Help.BufferFillMode", "Legt fest, wann und wie die Ausgabebitmap jeweils neu gefüllt wird.")
  Q_CLASSINFO("Help.InfotextBackground", "Hintergrundfarbe des Infotextes.")
  Q_CLASSINFO("Help.BackColor", "Hintergrundfarbe des Steuerelements (nicht bei Histogrammen).")
  Q_CLASSINFO("Help.DisplayBasicBrightness", "Helligkeitswert (vor Kontrastberechnung) im Intervall [-1.0;1.0|d=0.0].")
  Q_CLASSINFO("Help.DropFileEnabled", "True: Bitmap-Dateien können per Drag&Drop geladen werden.")
  Q_CLASSINFO("Help.FastZoomedMove",
              "True: Bei gezzomten Bildern wird beim Verschieben schneller verschoben als sich die Maus bewegt.")
  Q_CLASSINFO("Help.WaitCursorEnabled", "True: Bei aufwendigen Funktionen wird eine Sanduhr als Mauszeiger angezeigt.")
  Q_CLASSINFO("Help.BayerFilterMethod", "Dekompress")
  Q_CLASSINFO("Help.Enabled", "True: Maus- und Tastatureingaben werden angenommen.")

  Q_PROPERTY(bool ViewCenter READ GetViewCenter WRITE SetViewCenter)
  Q_PROPERTY(bool Paint READ GetPaint WRITE SetPaint)
  Q_PROPERTY(int ImageHeight READ GetImageHeight)
  Q_PROPERTY(int ImageWidth READ GetImageWidth)
  Q_PROPERTY(qintptr lpCtrl READ GetlpCtrl)
  Q_PROPERTY(double ViewZoom READ GetViewZoom WRITE SetViewZoom)
  Q_PROPERTY(qintptr lpImageBox READ GetlpImageBox)
  Q_PROPERTY(qintptr lpSourceImageBox READ GetlpSourceImageBox)
  Q_PROPERTY(bool ViewFlip READ GetViewFlip WRITE SetViewFlip)
  Q_PROPERTY(int BayerFilterStart READ GetBayerFilterStart WRITE SetBayerFilterStart)
  Q_PROPERTY(uint InfotextColor READ GetInfotextColor WRITE SetInfotextColor)
  Q_PROPERTY(bool InfotextVisible READ GetInfotextVisible WRITE SetInfotextVisible)
  Q_PROPERTY(double DisplayContrast READ GetDisplayContrast WRITE SetDisplayContrast)
  Q_PROPERTY(double DisplayBrightness READ GetDisplayBrightness WRITE SetDisplayBrightness)
  Q_PROPERTY(int ImageBits READ GetImageBits)
  Q_PROPERTY(int SourceBits READ GetSourceBits)
  Q_PROPERTY(int ViewCX READ GetViewCX WRITE SetViewCX)
  Q_PROPERTY(int ViewCY READ GetViewCY WRITE SetViewCY)
  Q_PROPERTY(bool ViewFitWin READ GetViewFitWin WRITE SetViewFitWin)
  Q_PROPERTY(bool Histogram READ GetHistogram WRITE SetHistogram)
  Q_PROPERTY(qintptr ImagePointer READ GetImagePointer)
  Q_PROPERTY(qintptr SourcePointer READ GetSourcePointer)
  Q_PROPERTY(int HistogramRoi READ GetHistogramRoi WRITE SetHistogramRoi)
  Q_PROPERTY(int HistogramMode READ GetHistogramMode WRITE SetHistogramMode)
  Q_PROPERTY(bool BayerMode READ GetBayerMode)
  Q_PROPERTY(bool GreyMode READ GetGreyMode)
  Q_PROPERTY(qintptr HistogramSource READ GetHistogramSource WRITE SetHistogramSource)
  Q_PROPERTY(int HistogramLine READ GetHistogramLine WRITE SetHistogramLine)
  Q_PROPERTY(int HistogramLines READ GetHistogramLines WRITE SetHistogramLines)
  Q_PROPERTY(int DisplayContrastBase READ GetDisplayContrastBase WRITE SetDisplayContrastBase)
  Q_PROPERTY(bool HandleMouse READ GetHandleMouse WRITE SetHandleMouse)
  Q_PROPERTY(int BufferFillMode READ GetBufferFillMode WRITE SetBufferFillMode)
  Q_PROPERTY(uint InfotextBackground READ GetInfotextBackground WRITE SetInfotextBackground)
  Q_PROPERTY(uint BackColor READ GetBackColor WRITE SetBackColor)
  Q_PROPERTY(qintptr DisplayPointer READ GetDisplayPointer)
  Q_PROPERTY(int ImageFullHeight READ GetImageFullHeight)
  Q_PROPERTY(double DisplayBasicBrightness READ GetDisplayBasicBrightness WRITE SetDisplayBasicBrightness)
  Q_PROPERTY(bool DropFileEnabled READ GetDropFileEnabled WRITE SetDropFileEnabled)
  Q_PROPERTY(bool FastZoomedMove READ GetFastZoomedMove WRITE SetFastZoomedMove)
  Q_PROPERTY(bool SourcePresent READ GetSourcePresent)
  Q_PROPERTY(bool WaitCursorEnabled READ GetWaitCursorEnabled WRITE SetWaitCursorEnabled)
  Q_PROPERTY(QString VersionString READ GetVersionString)
  Q_PROPERTY(int HandleLinePt READ GetHandleLinePt WRITE SetHandleLinePt)
  Q_PROPERTY(int BayerFilterMethod READ GetBayerFilterMethod WRITE SetBayerFilterMethod)
  Q_PROPERTY(int HistogramScaleDistance READ GetHistogramScaleDistance WRITE SetHistogramScaleDistance)
  Q_PROPERTY(qintptr hWnd READ GethWnd)
  Q_PROPERTY(bool Enabled READ isEnabled WRITE setEnabled)
  // The container's ambient user mode: FALSE paints the design-mode face.
  Q_PROPERTY(bool UserMode READ GetUserMode WRITE SetUserMode)

 public:
  // The enumerations of the type library (values travel as 32-bit
  // integers).
  enum BufferFillMode {
    // The enum is unscoped, so its values turn into the plain int that GetBufferFillMode returns
    // without a cast. The setter takes an int as well, which means the type does not keep a host
    // from passing a number outside 0 to 4; the same holds for the other enumerations here.
    BFM_MANUAL = 0,
    BFM_FULLATSETSOURCE = 1,
    BFM_FULLONDEMANDONCE = 2,
    BFM_FULLONDEMANDEVERY = 3,
    BFM_REGIONONDEMAND = 4
  };
  // Q_ENUM records the key names as well as the values in the meta-object, so the spelling of an
  // enumerator is visible at run time to code that looks keys up by name. Renaming one is a change
  // of interface, not just of source text.
  Q_ENUM(BufferFillMode)
  enum LineDirection { LD_NORTH = 0, LD_EAST = 1, LD_SOUTH = 2, LD_WEST = 3, LD_FREE = 4 };
  Q_ENUM(LineDirection)
  enum HistogramLines {
    // The values are a bit set with grey 1, red 2, green 4 and blue 8, and each combined name is
    // the sum of its parts: HL_GREYREDBLUE is 1 + 2 + 8 = 11. A single curve can be tested with a
    // mask: 11 & HL_GREEN is 0, so green is off, while 11 & HL_BLUE is 8, so blue is on.
    HL_NONE = 0,
    HL_GREY = 1,
    HL_RED = 2,
    HL_GREYRED = 3,
    HL_GREEN = 4,
    HL_GREYGREEN = 5,
    HL_REDGREEN = 6,
    HL_GREYREDGREEN = 7,
    HL_BLUE = 8,
    HL_GREYBLUE = 9,
    HL_REDBLUE = 10,
    HL_GREYREDBLUE = 11,
    HL_GREENBLUE = 12,
    HL_GREYGREENBLUE = 13,
    HL_REDGREENBLUE = 14,
    HL_GREYREDGREENBLUE = 15
  };
  Q_ENUM(HistogramLines)
  enum BayerFilterStart { BFSTART_GR = 0, BFSTART_RG = 1, BFTSART_BG = 2, BFSTART_GB = 3 };
  Q_ENUM(BayerFilterStart)
  enum BayerFilterMethod { Linear = 0, Bilinear = 1, EdgeSensing = 2, LaplacianColorCorrection = 3 };
  Q_ENUM(BayerFilterMethod)
  enum HistogramMode {
    // Unlike HistogramLines these are plain ordinals and must not be combined or masked. Red or-ed
    // with green would give 1 | 2 = 3, which is HISTOGRAM_BLUE, whereas the red and green pair has
    // its own value 4.
    HISTOGRAM_GREY = 0,
    HISTOGRAM_RED = 1,
    HISTOGRAM_GREEN = 2,
    HISTOGRAM_BLUE = 3,
    HISTOGRAM_REDGREEN = 4,
    HISTOGRAM_GREENBLUE = 5,
    HISTOGRAM_BLUERED = 6,
    HISTOGRAM_LINE = 7
  };
  Q_ENUM(HistogramMode)
  enum Translation { TRANSLATION_EITHER = 0, TRANSLATION_POSITIVE = 1, TRANSLATION_NEGATIVE = 2 };
  Q_ENUM(Translation)

  // The automation error codes.
  static constexpr uint32_t kInvalidArgument = 0x800A0005;
  // Both codes have the top bit set, so they exceed the range of a signed 32-bit integer and are
  // kept as uint32_t. A caller that holds the code in an int sees a negative number and has to
  // convert before comparing.
  static constexpr uint32_t kStoreFailure = 0x800A0007;

  // Marked explicit so that a bare QWidget pointer is not turned into a new control by conversion.
  // With a parent given, Qt's ownership applies: the parent deletes the control, and a host must
  // not delete it a second time afterwards.
  explicit Pictor(QWidget* parent = nullptr);
  ~Pictor() override;

  // The error record (AutomationObject).
  uint32_t LastErrorCode() const override { return m_errorCode; }
  QString LastErrorDescription() const override { return m_errorDescription; }
  // Many methods return a plain number or nothing, and a 0 from GetRoiLeft can be a real left
  // edge. A caller that must tell a result from a failure therefore clears the record first, makes
  // the call, and then looks at LastErrorCode.
  void ClearLastError() override;

  // Whether a property changed since the container last cleared the flag.
  bool Modified() const { return m_modified; }
  // Takes the new state instead of only clearing it, so the container can reset the flag after
  // saving and can also force it on. The call touches the flag alone: nothing is stored and
  // nothing is repainted.
  void SetModified(bool modified) { m_modified = modified; }

  // Exchanges the 22 persistent properties with `map` (stored names) in
  // their order of exchange, each read through its getter and written back
  // through its setter; loading takes the stored value where there is one.
  void ExchangeProperties(QVariantMap& map, bool load);

  // Properties.
  bool GetViewCenter() const;
  void SetViewCenter(bool center);
  bool GetPaint() const { return m_paint; }
  // While the flag is FALSE the repaint rule does not redraw at once. A host can use this to group
  // steps such as SetViewZoom, SetViewCX and SetViewCY, which would otherwise each be free to show
  // a half-finished view.
  void SetPaint(bool paint);
  int GetImageHeight() const { return m_image.DisplayHeight(); }
  int GetImageWidth() const { return m_image.DisplayWidth(); }
  qintptr GetlpCtrl() const { return reinterpret_cast<qintptr>(this); }
  double GetViewZoom() const { return m_view.ViewZoom(); }
  // Zoom, fit and pan are state of m_view, not of the image store, and they depend on each other:
  // with ViewFitWin on, a factor of 1.0 means fitted to the window instead of one to one. Layout
  // has to run after such a change, or the picture is drawn with the old geometry.
  void SetViewZoom(double zoom);
  qintptr GetlpImageBox();
  qintptr GetlpSourceImageBox();
  bool GetViewFlip() const { return m_image.ViewFlip(); }
  void SetViewFlip(bool flip);
  int GetBayerFilterStart() const { return m_image.BayerFilterStart(); }
  void SetBayerFilterStart(int start);
  uint GetInfotextColor() const { return m_image.InfoText().TextColour(); }
  void SetInfotextColor(uint colour);
  bool GetInfotextVisible() const { return m_image.InfoText().Visible(); }
  void SetInfotextVisible(bool visible);
  double GetDisplayContrast() const { return m_image.Lut().Contrast(); }
  void SetDisplayContrast(double contrast);
  double GetDisplayBrightness() const { return m_image.Lut().Brightness(); }
  void SetDisplayBrightness(double brightness);
  int GetImageBits() const { return m_image.DisplayDepth(); }
  // The depth of the image as the host supplied it, while GetImageBits gives the depth of the
  // image prepared for display. The two come from different parts of the store and may differ, so
  // the one must not be used to step through the pixels of the other.
  int GetSourceBits() const { return m_image.SourceInfo().depth; }
  int GetViewCX() const;
  void SetViewCX(int x);
  int GetViewCY() const;
  void SetViewCY(int y);
  bool GetViewFitWin() const { return m_view.FitWin(); }
  void SetViewFitWin(bool fit);
  bool GetHistogram() const { return m_histogram; }
  void SetHistogram(bool histogram);
  // The pointer getters hand out addresses as integers, which keep nothing alive. A caller should
  // read the pointer again after a new picture is set, and use it with the size and depth that
  // belong to the same image.
  qintptr GetImagePointer() const { return reinterpret_cast<qintptr>(m_image.ImagePointer()); }
  qintptr GetSourcePointer() const { return reinterpret_cast<qintptr>(m_image.SourcePointer()); }
  int GetHistogramRoi() const { return m_histogramRoi; }
  void SetHistogramRoi(int roi);
  int GetHistogramMode() const { return m_histogramMode; }
  void SetHistogramMode(int mode);
  bool GetBayerMode() const { return m_image.BayerMode(); }
  bool GetGreyMode() const { return m_image.GreyMode(); }
  // The number is the address of a Pictor object, the same form that lpCtrl returns. Since the
  // class has two bases, it must be cast back to Pictor* and not straight to AutomationObject*,
  // whose part of the object may lie at another address.
  qintptr GetHistogramSource() const { return reinterpret_cast<qintptr>(m_histogramSource); }
  // The value to pass is another control's lpCtrl, not its hWnd: the field behind it is a Pictor
  // pointer. An integer carries no type, so PictorIsLive is the means to find out whether an
  // address names a control that exists.
  void SetHistogramSource(qintptr source);
  int GetHistogramLine() const { return m_histogramLine; }
  void SetHistogramLine(int line);
  // Returns the sum of HistogramLines values as an int. This setting lives in the image store,
  // whereas the mode, region, line and source of the histogram are fields of the control, so a
  // change to histogram state can touch both places.
  int GetHistogramLines() const { return m_image.HistogramLines(); }
  void SetHistogramLines(int lines);
  int GetDisplayContrastBase() const { return m_image.Lut().ContrastBase(); }
  void SetDisplayContrastBase(int base);
  bool GetHandleMouse() const { return m_handleMouse; }
  void SetHandleMouse(bool handle);
  int GetBufferFillMode() const { return m_image.BufferFillMode(); }
  void SetBufferFillMode(int mode);
  uint GetInfotextBackground() const { return m_image.InfoText().Background(); }
  void SetInfotextBackground(uint colour);
  uint GetBackColor() const { return m_backColor; }
  void SetBackColor(uint colour);
  qintptr GetDisplayPointer() const { return reinterpret_cast<qintptr>(m_image.DisplayBits()); }
  int GetImageFullHeight() const { return m_image.ImageFullHeight(); }
  double GetDisplayBasicBrightness() const { return m_image.Lut().BasicBrightness(); }
  void SetDisplayBasicBrightness(double brightness);
  bool GetDropFileEnabled() const { return m_dropFileEnabled; }
  void SetDropFileEnabled(bool enabled);
  bool GetFastZoomedMove() const { return m_fastZoomedMove; }
  void SetFastZoomedMove(bool fast);
  // Decided by the size of the display image and not by a pointer: both sides must be at least 1.
  // A 1 x 1 picture counts as present, and 640 x 0 does not, so code that divides by the width or
  // height can use this as its guard.
  bool GetSourcePresent() const { return GetImageWidth() >= 1 && GetImageHeight() >= 1; }
  bool GetWaitCursorEnabled() const { return m_cursor.WaitEnabled(); }
  void SetWaitCursorEnabled(bool enabled);
  QString GetVersionString() const;
  int GetHandleLinePt() const { return m_handleLinePt; }
  void SetHandleLinePt(int line);
  int GetBayerFilterMethod() const { return m_image.BayerFilterMethod(); }
  void SetBayerFilterMethod(int method);
  int GetHistogramScaleDistance() const { return m_image.HistogramScaleDistance(); }
  void SetHistogramScaleDistance(int distance);
  // The window that holds the control (never made a native window of its
  // own for the asking).
  qintptr GethWnd() const { return qintptr(effectiveWinId()); }

  // Methods, with the interface's names and parameter names.
  Q_INVOKABLE int GetSourceGreyLevel(int x, int y);
  Q_INVOKABLE bool BMPopen(const QString& Filename);
  Q_INVOKABLE bool BMPsave(const QString& Filename);
  // The buffer belongs to the caller and arrives as an integer address with its size beside it.
  // The size should come from GetBufferSize called with the same bInfotext value, because that
  // flag is part of what both calls are asked about.
  Q_INVOKABLE bool CopyBitsToBuffer(qintptr lpBuffer, int cbBuffer, bool bInfotext);
  Q_INVOKABLE bool CopyFileBitsToBuffer(const QString& Filename, qintptr lpBuffer, int cbBuffer);
  // Results come back through the four pointers and the bool tells whether there are any, so the
  // caller provides the variables and checks the return value before using them.
  Q_INVOKABLE bool GetFileInfo(const QString& Filename, int* Width, int* Height, int* ByteWidth, int* Bpp);
  Q_INVOKABLE void DeleteRoi(int hRoi);
  Q_INVOKABLE int AddRoi(int x, int y, int Width, int Height);
  Q_INVOKABLE void SetRoiColor(int hRoi, uint Color);
  // The three picture setters take the same four arguments, and the private SetPicture adds a mode
  // to tell them apart, which keeps the common work in one place. No byte count is passed: the
  // extent of the buffer can only be worked out from Width, Height and Bpp, so the caller must
  // make sure that the memory really covers the picture they describe.
  Q_INVOKABLE bool SetBayerPicture(qintptr lpBuffer, int Width, int Height, int Bpp);
  Q_INVOKABLE bool SetGreyPicture(qintptr lpBuffer, int Width, int Height, int Bpp);
  Q_INVOKABLE bool SetColorPicture(qintptr lpBuffer, int Width, int Height, int Bpp);
  Q_INVOKABLE void SetInfoText(const QString& String1, const QString& String2);
  Q_INVOKABLE void ReserveInfoTextLen(int Len1, int Len2);
  Q_INVOKABLE void SetRoiCaption(int hRoi, const QString& sRoiText);
  // The two results come first and the point to convert comes last, the reverse of GetRoi and
  // GetLinePt, where the results follow the handle. All four values concern int coordinates, so
  // the compiler catches a mix-up only because the results are pointers.
  Q_INVOKABLE void ImageToView(int* xv, int* yv, int x, int y);
  Q_INVOKABLE void ViewToImage(int* xi, int* yi, int x, int y);
  Q_INVOKABLE uint GetSourceColor(int x, int y);
  Q_INVOKABLE bool SetBayerWhite();
  Q_INVOKABLE bool BayerWhiteBalance();
  Q_INVOKABLE void ResetBayerWhite();
  Q_INVOKABLE int GetRoiLeft(int hRoi);
  Q_INVOKABLE int GetRoiRight(int hRoi);
  Q_INVOKABLE int GetRoiTop(int hRoi);
  Q_INVOKABLE int GetRoiBottom(int hRoi);
  Q_INVOKABLE int GetRoiWidth(int hRoi);
  Q_INVOKABLE int GetRoiHeight(int hRoi);
  Q_INVOKABLE uint GetColor(int x, int y);
  Q_INVOKABLE int GetGreyLevel(int x, int y);
  Q_INVOKABLE bool BMPsaveSource(const QString& Filename);
  Q_INVOKABLE bool GetRoiCaptionVisible(int hRoi);
  Q_INVOKABLE void SetRoiCaptionVisible(int hRoi, bool bVisible);
  Q_INVOKABLE void SetRoiVisible(int hRoi, bool bVisible);
  Q_INVOKABLE bool GetRoiVisible(int hRoi);
  Q_INVOKABLE void RoiMove(int hRoi, int x, int y, int Width, int Height);
  Q_INVOKABLE void ResetImagePointers();
  Q_INVOKABLE void RefreshImageBuffer();
  // A line is given by its two end points, whereas a region is given by a corner and a size. The
  // same numbers 10, 10, 20, 20 thus mean a line ending at (20, 20) but a region 20 wide and 20
  // high, and values cannot be handed from one kind of call to the other without converting them.
  Q_INVOKABLE int AddLinePt(int x1, int y1, int x2, int y2);
  Q_INVOKABLE int GetLinePtX1(int hLinePt);
  Q_INVOKABLE int GetLinePtX2(int hLinePt);
  Q_INVOKABLE int GetLinePtY1(int hLinePt);
  Q_INVOKABLE int GetLinePtY2(int hLinePt);
  Q_INVOKABLE bool GetLinePtVisible(int hLinePt);
  Q_INVOKABLE void SetLinePtVisible(int hLinePt, bool bVisible);
  Q_INVOKABLE void SetRoi(int hRoi, int left, int top, int Width, int Height);
  Q_INVOKABLE void GetRoi(int hRoi, int* left, int* top, int* Width, int* Height);
  Q_INVOKABLE void SetLinePt(int hLinePt, int x1, int y1, int x2, int y2);
  Q_INVOKABLE double GetLinePtLength(int hLinePt);
  Q_INVOKABLE uint GetRoiColor(int hRoi);
  Q_INVOKABLE void SetLinePtColor(int hLinePt, uint Color);
  Q_INVOKABLE void GetLinePt(int hLinePt, int* x1, int* y1, int* x2, int* y2);
  Q_INVOKABLE void DeleteLinePt(int hLinePt);
  Q_INVOKABLE QString GetRoiCaption(int hRoi);
  Q_INVOKABLE void SetLinePtGradient(int hLinePt, int Gradient);
  Q_INVOKABLE int GetLinePtGradient(int hLinePt);
  Q_INVOKABLE int GetLinePtDirection(int hLinePt);
  // Direction carries a LineDirection value as an int. Values 0 to 3 go clockwise from north, and
  // 4, LD_FREE, stands outside that cycle, so arithmetic such as adding 2 for the opposite side is
  // valid only for the first four.
  Q_INVOKABLE void SetLinePtDirection(int hLinePt, int Direction);
  Q_INVOKABLE void SetLinePtLines(int hLinePt, int Lines);
  Q_INVOKABLE int GetLinePtLines(int hLinePt);
  Q_INVOKABLE double GetLinePtLineSpace(int hLinePt);
  Q_INVOKABLE void SetLinePtLineSpace(int hLinePt, double LineSpace);
  Q_INVOKABLE void SetLinePtParallelVisible(int hLinePt, bool Visible);
  Q_INVOKABLE bool GetLinePtParallelVisible(int hLinePt);
  Q_INVOKABLE int GetLinePtPixelSpan(int hLinePt);
  Q_INVOKABLE void SetLinePtPixelSpan(int hLinePt, int PixelSpan);
  Q_INVOKABLE void SetBayerFactors(double dRedFactor, double dGreenFactor, double dBlueFactor);
  Q_INVOKABLE void GetBayerFactors(double* dRedFactor, double* dGreenFactor, double* dBlueFactor);
  Q_INVOKABLE void SetLinePtParallelColor(int hLinePt, uint Color);
  // The parameter has the same name as the enumeration and hides it inside the function, where the
  // type has to be written as Pictor::Translation. The enumerators, such as TRANSLATION_POSITIVE,
  // remain visible as they are.
  Q_INVOKABLE void SetLinePtTranslation(int hLinePt, int Translation);
  Q_INVOKABLE uint GetLinePtParallelColor(int hLinePt);
  Q_INVOKABLE int GetLinePtTranslation(int hLinePt);
  Q_INVOKABLE uint GetLinePtColor(int hLinePt);
  Q_INVOKABLE bool LinePtCompute(int hLinePt);
  Q_INVOKABLE int GetSourceBufferSize();
  Q_INVOKABLE int GetBufferSize(bool bInfotext);
  Q_INVOKABLE bool CopyToClipboard();
  Q_INVOKABLE bool CopyFromClipboard();
  Q_INVOKABLE bool GetLinePtPointVisible(int hLinePt);
  Q_INVOKABLE void SetLinePtPointVisible(int hLinePt, bool Visible);
  Q_INVOKABLE bool GetLinePtPoint(int hLinePt, int* x, int* y);
  Q_INVOKABLE bool FillLinePtDataStructure(int hLinePt, bool Grey, bool Source);
  Q_INVOKABLE qintptr GetLinePtData(int hLinePt);
  // Differs from GetLinePtData in who provides the memory: here the caller passes a buffer with
  // its size and gets the count and depth through pointers, there the result is an address as a
  // number, with no length beside it.
  Q_INVOKABLE bool CopyLinePtData(int hLinePt, qintptr pBuffer, int cbBuffer, int* PixelCount, int* Bpp);
  Q_INVOKABLE bool GetRoiActiveBorder(int hRoi);
  Q_INVOKABLE bool GetLinePtActiveLine(int hLinePt);
  Q_INVOKABLE void SetLinePtActiveLine(int hLinePt, bool bActive);
  Q_INVOKABLE void SetRoiActiveBorder(int hRoi, bool bActive);
  // The parameter names, hPinePt here and Widtht in BinBayerPicture, are recorded by moc and can
  // be read through QMetaMethod::parameterNames. Changing their spelling alters what such a reader
  // sees, even though C++ callers would not notice.
  Q_INVOKABLE void LinePtMove(int hPinePt, int x1, int y1, int x2, int y2);
  Q_INVOKABLE QString GetInfotext(int lLineNr);
  Q_INVOKABLE int GetInfotextLen(int lLineNr);
  Q_INVOKABLE bool BinBayerPicture(qintptr lpBuffer, int Widtht, int Height, int Bpp);
  Q_INVOKABLE void SetLinePtMinLength(int hLinePt, int minLength);
  Q_INVOKABLE int GetLinePtMinLength(int hLinePt);
  Q_INVOKABLE void SetLinePtIncLength(int hLinePt, int IncLength);
  Q_INVOKABLE int GetLinePtIncLength(int hLinePt);
  // The stock methods.
  Q_INVOKABLE void Refresh();
  Q_INVOKABLE void AboutBox();

  bool GetUserMode() const { return m_userMode; }
  void SetUserMode(bool user);

  // The image store, the view, the regions and lines and the mouse (for the
  // control's own parts and tests).
  CImage& Image() { return m_image; }
  // From here on the accessors give const references, for looking only. Image() above is the
  // exception: a change made through it goes past ChangeStore, so the lock, the modified mark and
  // the repaint are left to the caller.
  const PictorView& View() const { return m_view; }
  const RoiList& Regions() const { return m_regions; }
  const LineList& Lines() const { return m_lines; }
  const MouseTracker& Tracker() const { return m_tracker; }
  // The cursor: a shape index 0 ... 12 (false above), and the hourglass of
  // the long operations.
  bool SetCursorShape(int shape) { return m_cursor.SetShape(shape); }
  int CursorShape() const { return m_cursor.Shape(); }
  // Long operations switch the hourglass on and must reach the matching WaitCursorOff on every way
  // out, including early returns after an error. The calls go to m_cursor, which also holds the
  // WaitCursorEnabled setting.
  void WaitCursorOn() { m_cursor.WaitOn(); }
  void WaitCursorOff() { m_cursor.WaitOff(); }

 signals:
  void MouseMoveUnder(int x, int y);
  // This signal is the member function called Paint; the property of that name exists only in the
  // meta-object and uses GetPaint and SetPaint, so the two do not collide in C++.
  void Paint();
  void MouseDown(short Button, short Shift, int x, int y);
  void MouseMove(short Button, short Shift, int x, int y);
  void MouseUp(short Button, short Shift, int x, int y);
  void RoiMouseDown(int hRoi, short Button, short Shift, int x, int y);
  void RoiMouseMove(int hRoi, short Button, short Shift, int x, int y);
  void RoiMouseUp(int hRoi, short Button, short Shift, int x, int y);
  void BeforeSourceChanging();
  // The first four arguments describe the source and the last four the image made for display, in
  // the same order of pointer, width, height and depth. A receiver thus gets both sets in one go
  // and need not query the control.
  void SourceChanged(qintptr SourcePointer, int SourceWidth, int SourceHeight, int SourceBpp, qintptr ImagePointer,
                     int Width, int Height, int Bpp);
  void LinePtMouseMove(int hLinePt, short Button, short Shift, int x, int y);
  void LinePtMouseDown(int hLinePt, short Button, short Shift, int x, int y);
  void LinePtMouseUp(int hLinePt, short Button, short Shift, int x, int y);
  // Sent as plain numbers so that a receiver needs no knowledge of CRoi. A directly connected slot
  // runs inside the emission and may call back into the control, even to delete the region, so a
  // CRoi pointer obtained before the signal has to be looked up again before it is used after it.
  void RoiChanged(int hRoi, int left, int top, int Width, int Height);
  void LinePtChanged(int hLinePt, int x1, int y1, int x2, int y2);
  void Drawing(qintptr hDC);
  void ImageMoved(int x, int y);

 protected:
  void paintEvent(QPaintEvent* event) override;
  // The size is an input of the layout, so a resize needs Layout before the next paint; otherwise
  // a fitted picture would still be scaled for the old window.
  void resizeEvent(QResizeEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  // Enabled is read and written through QWidget's own isEnabled and setEnabled, which bypass this
  // class's setters. Qt reports the switch here as an EnabledChange event, so this is the place
  // where the control can react to it.
  void changeEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  // Qt delivers the second press of a double click here and not to mousePressEvent. The base
  // version would pass it on as an ordinary press; overriding it makes this class responsible for
  // that press, and a normal release still follows.
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  // Without mouse tracking on the widget, Qt sends moves only while a button is held. Anything
  // that must follow the free pointer, such as a hover position or cursor shape, depends on
  // tracking being switched on.
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  // Qt delivers a drop only if the widget accepts drops and the drag was accepted beforehand, so
  // what dragEnterEvent agrees to decides what can arrive here.
  void dropEvent(QDropEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  // Sets the error record; the member returns at once afterwards.
  void Raise(uint32_t code, const QString& description);
  // BMPsave (the picture shown) and BMPsaveSource (the source image).
  bool SaveBitmap(const QString& Filename, bool source);
  // The repaint after a change: at once while Paint is TRUE.
  void RepaintRule();
  // A property's change of the store: under the lock, then the control is
  // marked modified and the repaint rule applied.
  void ChangeStore(const std::function<void()>& change);
  bool SetPicture(qintptr lpBuffer, int Width, int Height, int Bpp, int mode);
  // Takes no arguments, so the values for SourceChanged have to be gathered from the control at
  // the time of the call. It must therefore run after the store has taken the new picture, or
  // receivers would be told about the previous one.
  void EmitSourceChanged();
  // Ends a drag: the grabbed region or line released; `full` also clears
  // the dragging flag.
  void EndDrag(bool full);
  // The view laid out anew after a change of source, size, zoom, fit or pan.
  void Layout();
  // Every region and line clamped to the image.
  void ClampObjects();
  void FillImageBox(bool source);
  // The display as "image/bmp" and an image on the clipboard.
  void PutOnClipboard();
  // Design mode, picture and histogram are separate faces, selected by m_userMode and m_histogram.
  // All three draw with the painter they are given, so they share the one opened for the current
  // paint and must not begin another on the widget.
  void PaintDesignMode(QPainter& painter);
  void PaintPicture(QPainter& painter);
  void PaintHistogram(QPainter& painter);
  // Draws the regions and lines over the picture (head first).
  void DrawObjects(QPainter& painter);
  // The region or line of a handle; null (and the handle error raised) when
  // the control has none.
  CRoi* Roi(int hRoi);
  // The pointer is borrowed from the control's list and belongs to it. Callers must test it for
  // null before use and must not keep it beyond the current call, as DeleteLinePt can end the
  // line's life.
  CLinePt* Line(int hLinePt);
  // Works with m_lastId, the only counter in the class; there is not one for regions and another
  // for lines.
  int32_t NextId();
  // Returned by value and built on request, so the tracker can be given the settings in force at
  // the moment of an event. A context kept from an earlier event may describe a zoom or option
  // that has since changed.
  MouseTracker::Context TrackerContext();

  // The mouse tracker's events, fired as the control's.
  class TrackerEvents : public MouseTracker::Events {
   public:
    // Stores only the reference, which matters because the object is created while the control is
    // still under construction: nothing of the control may be used here yet.
    explicit TrackerEvents(Pictor& control) : m_control(control) {}
    // The methods here bear the same names as the control's signals, so a signal must be fired
    // through m_control; an unqualified MouseDown would call this method again without end. Button
    // and shift arrive as int and are narrowed to the short that the signals carry.
    void MouseDown(int button, int shift, int32_t x, int32_t y) override;
    void MouseMove(int buttons, int shift, int32_t x, int32_t y) override;
    void MouseUp(int button, int shift, int32_t x, int32_t y) override;
    void RoiMouseDown(int32_t roi, int button, int shift, int32_t x, int32_t y) override;
    void RoiMouseMove(int32_t roi, int buttons, int shift, int32_t x, int32_t y) override;
    void RoiMouseUp(int32_t roi, int button, int shift, int32_t x, int32_t y) override;
    void LinePtMouseDown(int32_t line, int button, int shift, int32_t x, int32_t y) override;
    void LinePtMouseMove(int32_t line, int buttons, int shift, int32_t x, int32_t y) override;
    void LinePtMouseUp(int32_t line, int button, int shift, int32_t x, int32_t y) override;
    void MouseMoveUnder(int32_t x, int32_t y) override;
    void RoiChanged(const CRoi& roi) override;
    void LinePtChanged(const CLinePt& line) override;
    // Comes without a position, while the control's signal of the same name carries x and y, so
    // the forwarding code has to obtain both from the control's current view.
    void ImageMoved() override;
    void Repaint() override;
    // Returns nothing, although the control's own SetCursorShape reports false for an index above
    // 12; the tracker therefore gets no word of a refused shape.
    void SetCursorShape(int shape) override;
    void Recentre() override;
    void Confine(bool on) override;

   private:
    // A reference suffices because this object is itself a member of the control and cannot
    // outlive it. As a nested class it may also use the control's private members.
    Pictor& m_control;
  };

  CImage m_image;
  PictorView m_view;
  PictorCursor m_cursor;
  RoiList m_regions;
  LineList m_lines;
  int32_t m_lastId = 0;
  // Must stay declared before m_tracker: members are initialised in order of declaration, and the
  // tracker is given this object in its constructor. Destruction runs in reverse, so the tracker
  // goes first and its events sink remains valid until then.
  TrackerEvents m_trackerEvents{*this};
  MouseTracker m_tracker{m_trackerEvents};
  bool m_userMode = true;
  uint32_t m_backColor = 0;
  bool m_handleMouse = true;
  int m_handleLinePt = 0;
  bool m_dropFileEnabled = false;
  // Not owned, and null until a source is set. The other control can be destroyed by its host
  // without this pointer changing, so a non-null value alone does not permit a read; PictorIsLive
  // gives the answer, and the lock belongs around both the question and the read.
  Pictor* m_histogramSource = nullptr;
  int m_histogramMode = HISTOGRAM_GREY;
  int m_histogramRoi = 0;
  int m_histogramLine = 0;
  bool m_histogram = false;
  bool m_paint = true;
  bool m_fastZoomedMove = true;
  // Held by value, so its address stays the same for the life of the control and becomes invalid
  // with it. Its contents are only as fresh as the last FillImageBox.
  IMAGEBOX m_imageBox;
  bool m_modified = false;
  uint32_t m_errorCode = 0;
  QString m_errorDescription;
};

// The lock of every Pictor control of the process (re-entrant).
QV_EXPORT std::recursive_mutex& PictorLock();
// Whether `control` is a live Pictor of this process.
QV_EXPORT bool PictorIsLive(const Pictor* control);

// The creator export of the library (ComponentFactory).
extern "C" QV_EXPORT QWidget* QvCreateControl(const char* progId, QWidget* parent);
