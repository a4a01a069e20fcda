// The control's interface as hosts see it through its meta-object: every
// member of the type library with its dispatch id, kind, name and parameter
// types, the events, read-only properties, the error record and the lock
// after errors, persistence, colours, the version text, the about box.

#include <gtest/gtest.h>

#include <QDialog>
#include <QMetaClassInfo>
#include <QMetaMethod>
#include <QMetaProperty>
#include <QPushButton>
#include <QRegularExpression>
#include <QStringList>
#include <QTest>
#include <cstring>
#include <map>
#include <thread>

#include "ComponentFactory.h"
#include "OleColour.h"
#include "Pictor.h"
#include "UiTest.h"

namespace {

using qv::ui::testing::UiTest;

// One expected row of the interface. The member test compares it with the meta-object, so types
// are written in the interface's own names and go through QtType before any comparison.
struct Member {
  // Positive for the control's own members and negative for the four stock ones. The number
  // becomes text for the lookup, so -515 has to appear as "DispId.-515" in the class info.
  int dispId;
  const char* name;
  // Chooses the branch of the member test: true looks the name up as a property, false as an
  // invokable method.
  bool property;
  // Compared only for properties, where it must be the opposite of isWritable(). Method rows carry
  // false and the value is not looked at.
  bool readOnly;
  const char* type;    // property type, or result of a method
  // Parameters relies on this form: a comma between parameters and exactly one space between type
  // and name. A parameter without a name would make it index past the end of the word list.
  const char* params;  // "type name, ..." of a method
};

// The type library's table.
const Member kMembers[] = {
    {1, "ViewCenter", true, false, "BOOL", ""},
    {2, "Paint", true, false, "BOOL", ""},
    {3, "ImageHeight", true, true, "long", ""},
    {4, "ImageWidth", true, true, "long", ""},
    {5, "lpCtrl", true, true, "addr", ""},
    {6, "ViewZoom", true, false, "double", ""},
    {7, "lpImageBox", true, true, "addr", ""},
    {8, "lpSourceImageBox", true, true, "addr", ""},
    {9, "ViewFlip", true, false, "BOOL", ""},
    {10, "BayerFilterStart", true, false, "long", ""},
    {11, "InfotextColor", true, false, "OLE_COLOR", ""},
    {12, "InfotextVisible", true, false, "BOOL", ""},
    {13, "DisplayContrast", true, false, "double", ""},
    {14, "DisplayBrightness", true, false, "double", ""},
    {15, "ImageBits", true, true, "long", ""},
    {16, "SourceBits", true, true, "long", ""},
    {17, "ViewCX", true, false, "long", ""},
    {18, "ViewCY", true, false, "long", ""},
    {19, "ViewFitWin", true, false, "BOOL", ""},
    {20, "Histogram", true, false, "BOOL", ""},
    {21, "ImagePointer", true, true, "addr", ""},
    {22, "SourcePointer", true, true, "addr", ""},
    {23, "HistogramRoi", true, false, "long", ""},
    {24, "HistogramMode", true, false, "long", ""},
    {25, "BayerMode", true, true, "BOOL", ""},
    {26, "GreyMode", true, true, "BOOL", ""},
    {27, "HistogramSource", true, false, "addr", ""},
    {28, "HistogramLine", true, false, "long", ""},
    {29, "HistogramLines", true, false, "long", ""},
    {30, "DisplayContrastBase", true, false, "long", ""},
    {31, "HandleMouse", true, false, "BOOL", ""},
    {32, "BufferFillMode", true, false, "long", ""},
    {33, "InfotextBackground", true, false, "OLE_COLOR", ""},
    {34, "BackColor", true, false, "OLE_COLOR", ""},
    {35, "DisplayPointer", true, true, "addr", ""},
    {36, "ImageFullHeight", true, true, "long", ""},
    {37, "DisplayBasicBrightness", true, false, "double", ""},
    {38, "DropFileEnabled", true, false, "BOOL", ""},
    {39, "FastZoomedMove", true, false, "BOOL", ""},
    {40, "SourcePresent", true, true, "BOOL", ""},
    {41, "WaitCursorEnabled", true, false, "BOOL", ""},
    {42, "VersionString", true, true, "BSTR", ""},
    {43, "HandleLinePt", true, false, "long", ""},
    {44, "BayerFilterMethod", true, false, "long", ""},
    {45, "HistogramScaleDistance", true, false, "long", ""},
    {46, "GetSourceGreyLevel", false, false, "long", "long x, long y"},
    {47, "BMPopen", false, false, "BOOL", "BSTR Filename"},
    {48, "BMPsave", false, false, "BOOL", "BSTR Filename"},
    {49, "CopyBitsToBuffer", false, false, "BOOL", "addr lpBuffer, long cbBuffer, BOOL bInfotext"},
    {50, "CopyFileBitsToBuffer", false, false, "BOOL", "BSTR Filename, addr lpBuffer, long cbBuffer"},
    {51, "GetFileInfo", false, false, "BOOL", "BSTR Filename, long* Width, long* Height, long* ByteWidth, long* Bpp"},
    {52, "DeleteRoi", false, false, "void", "long hRoi"},
    {53, "AddRoi", false, false, "long", "long x, long y, long Width, long Height"},
    {54, "SetRoiColor", false, false, "void", "long hRoi, OLE_COLOR Color"},
    {55, "SetBayerPicture", false, false, "BOOL", "addr lpBuffer, long Width, long Height, long Bpp"},
    {56, "SetGreyPicture", false, false, "BOOL", "addr lpBuffer, long Width, long Height, long Bpp"},
    {57, "SetColorPicture", false, false, "BOOL", "addr lpBuffer, long Width, long Height, long Bpp"},
    {58, "SetInfoText", false, false, "void", "BSTR String1, BSTR String2"},
    {59, "ReserveInfoTextLen", false, false, "void", "long Len1, long Len2"},
    {60, "SetRoiCaption", false, false, "void", "long hRoi, BSTR sRoiText"},
    {61, "ImageToView", false, false, "void", "long* xv, long* yv, long x, long y"},
    {62, "ViewToImage", false, false, "void", "long* xi, long* yi, long x, long y"},
    {63, "GetSourceColor", false, false, "OLE_COLOR", "long x, long y"},
    {64, "SetBayerWhite", false, false, "BOOL", ""},
    {65, "BayerWhiteBalance", false, false, "BOOL", ""},
    {66, "ResetBayerWhite", false, false, "void", ""},
    {67, "GetRoiLeft", false, false, "long", "long hRoi"},
    {68, "GetRoiRight", false, false, "long", "long hRoi"},
    {69, "GetRoiTop", false, false, "long", "long hRoi"},
    {70, "GetRoiBottom", false, false, "long", "long hRoi"},
    {71, "GetRoiWidth", false, false, "long", "long hRoi"},
    {72, "GetRoiHeight", false, false, "long", "long hRoi"},
    {73, "GetColor", false, false, "OLE_COLOR", "long x, long y"},
    {74, "GetGreyLevel", false, false, "long", "long x, long y"},
    {75, "BMPsaveSource", false, false, "BOOL", "BSTR Filename"},
    {76, "GetRoiCaptionVisible", false, false, "BOOL", "long hRoi"},
    {77, "SetRoiCaptionVisible", false, false, "void", "long hRoi, BOOL bVisible"},
    {78, "SetRoiVisible", false, false, "void", "long hRoi, BOOL bVisible"},
    {79, "GetRoiVisible", false, false, "BOOL", "long hRoi"},
    {80, "RoiMove", false, false, "void", "long hRoi, long x, long y, long Width, long Height"},
    {81, "ResetImagePointers", false, false, "void", ""},
    {82, "RefreshImageBuffer", false, false, "void", ""},
    {83, "AddLinePt", false, false, "long", "long x1, long y1, long x2, long y2"},
    {84, "GetLinePtX1", false, false, "long", "long hLinePt"},
    {85, "GetLinePtX2", false, false, "long", "long hLinePt"},
    {86, "GetLinePtY1", false, false, "long", "long hLinePt"},
    {87, "GetLinePtY2", false, false, "long", "long hLinePt"},
    {88, "GetLinePtVisible", false, false, "BOOL", "long hLinePt"},
    {89, "SetLinePtVisible", false, false, "void", "long hLinePt, BOOL bVisible"},
    {90, "SetRoi", false, false, "void", "long hRoi, long left, long top, long Width, long Height"},
    {91, "GetRoi", false, false, "void", "long hRoi, long* left, long* top, long* Width, long* Height"},
    {92, "SetLinePt", false, false, "void", "long hLinePt, long x1, long y1, long x2, long y2"},
    {93, "GetLinePtLength", false, false, "double", "long hLinePt"},
    {94, "GetRoiColor", false, false, "OLE_COLOR", "long hRoi"},
    {95, "SetLinePtColor", false, false, "void", "long hLinePt, OLE_COLOR Color"},
    {96, "GetLinePt", false, false, "void", "long hLinePt, long* x1, long* y1, long* x2, long* y2"},
    {97, "DeleteLinePt", false, false, "void", "long hLinePt"},
    {98, "GetRoiCaption", false, false, "BSTR", "long hRoi"},
    {99, "SetLinePtGradient", false, false, "void", "long hLinePt, long Gradient"},
    {100, "GetLinePtGradient", false, false, "long", "long hLinePt"},
    {101, "GetLinePtDirection", false, false, "long", "long hLinePt"},
    {102, "SetLinePtDirection", false, false, "void", "long hLinePt, long Direction"},
    {103, "SetLinePtLines", false, false, "void", "long hLinePt, long Lines"},
    {104, "GetLinePtLines", false, false, "long", "long hLinePt"},
    {105, "GetLinePtLineSpace", false, false, "double", "long hLinePt"},
    {106, "SetLinePtLineSpace", false, false, "void", "long hLinePt, double LineSpace"},
    {107, "SetLinePtParallelVisible", false, false, "void", "long hLinePt, BOOL Visible"},
    {108, "GetLinePtParallelVisible", false, false, "BOOL", "long hLinePt"},
    {109, "GetLinePtPixelSpan", false, false, "long", "long hLinePt"},
    {110, "SetLinePtPixelSpan", false, false, "void", "long hLinePt, long PixelSpan"},
    {111, "SetBayerFactors", false, false, "void", "double dRedFactor, double dGreenFactor, double dBlueFactor"},
    {112, "GetBayerFactors", false, false, "void", "double* dRedFactor, double* dGreenFactor, double* dBlueFactor"},
    {113, "SetLinePtParallelColor", false, false, "void", "long hLinePt, OLE_COLOR Color"},
    {114, "SetLinePtTranslation", false, false, "void", "long hLinePt, long Translation"},
    {115, "GetLinePtParallelColor", false, false, "OLE_COLOR", "long hLinePt"},
    {116, "GetLinePtTranslation", false, false, "long", "long hLinePt"},
    {117, "GetLinePtColor", false, false, "OLE_COLOR", "long hLinePt"},
    {118, "LinePtCompute", false, false, "BOOL", "long hLinePt"},
    {119, "GetSourceBufferSize", false, false, "long", ""},
    {120, "GetBufferSize", false, false, "long", "BOOL bInfotext"},
    {121, "CopyToClipboard", false, false, "BOOL", ""},
    {122, "CopyFromClipboard", false, false, "BOOL", ""},
    {123, "GetLinePtPointVisible", false, false, "BOOL", "long hLinePt"},
    {124, "SetLinePtPointVisible", false, false, "void", "long hLinePt, BOOL Visible"},
    {125, "GetLinePtPoint", false, false, "BOOL", "long hLinePt, long* x, long* y"},
    {126, "FillLinePtDataStructure", false, false, "BOOL", "long hLinePt, BOOL Grey, BOOL Source"},
    {127, "GetLinePtData", false, false, "addr", "long hLinePt"},
    {128, "CopyLinePtData", false, false, "BOOL", "long hLinePt, addr pBuffer, long cbBuffer, long* PixelCount, long* Bpp"},
    {129, "GetRoiActiveBorder", false, false, "BOOL", "long hRoi"},
    {130, "GetLinePtActiveLine", false, false, "BOOL", "long hLinePt"},
    {131, "SetLinePtActiveLine", false, false, "void", "long hLinePt, BOOL bActive"},
    {132, "SetRoiActiveBorder", false, false, "void", "long hRoi, BOOL bActive"},
    {133, "LinePtMove", false, false, "void", "long hPinePt, long x1, long y1, long x2, long y2"},
    {134, "GetInfotext", false, false, "BSTR", "long lLineNr"},
    {135, "GetInfotextLen", false, false, "long", "long lLineNr"},
    {136, "BinBayerPicture", false, false, "BOOL", "addr lpBuffer, long Widtht, long Height, long Bpp"},
    {137, "SetLinePtMinLength", false, false, "void", "long hLinePt, long minLength"},
    {138, "GetLinePtMinLength", false, false, "long", "long hLinePt"},
    {139, "SetLinePtIncLength", false, false, "void", "long hLinePt, long IncLength"},
    {140, "GetLinePtIncLength", false, false, "long", "long hLinePt"},
    {-515, "hWnd", true, true, "addr", ""},
    {-514, "Enabled", true, false, "BOOL", ""},
    {-550, "Refresh", false, false, "void", ""},
    {-552, "AboutBox", false, false, "void", ""},
};

// One expected event. Its number is looked up under "EventId." and not "DispId.", so the two
// number ranges overlap freely: 2 is Paint in both tables.
struct Event {
  int id;
  const char* name;
  const char* params;
};

// A new event needs a row here and a new total in the signal test, which compares with a literal
// 17 rather than with the size of this table. In row 10 two adjacent literals join into one
// parameter list, so the first must keep its trailing comma and space.
const Event kEvents[] = {
    {1, "MouseMoveUnder", "long x, long y"},
    {2, "Paint", ""},
    {3, "MouseDown", "short Button, short Shift, long x, long y"},
    {4, "MouseMove", "short Button, short Shift, long x, long y"},
    {5, "MouseUp", "short Button, short Shift, long x, long y"},
    {6, "RoiMouseDown", "long hRoi, short Button, short Shift, long x, long y"},
    {7, "RoiMouseMove", "long hRoi, short Button, short Shift, long x, long y"},
    {8, "RoiMouseUp", "long hRoi, short Button, short Shift, long x, long y"},
    {9, "BeforeSourceChanging", ""},
    {10, "SourceChanged",
     "addr SourcePointer, long SourceWidth, long SourceHeight, long SourceBpp, addr ImagePointer, long Width, "
     "long Height, long Bpp"},
    {11, "LinePtMouseMove", "long hLinePt, short Button, short Shift, long x, long y"},
    {12, "LinePtMouseDown", "long hLinePt, short Button, short Shift, long x, long y"},
    {13, "LinePtMouseUp", "long hLinePt, short Button, short Shift, long x, long y"},
    {14, "RoiChanged", "long hRoi, long left, long top, long Width, long Height"},
    {15, "LinePtChanged", "long hLinePt, long x1, long y1, long x2, long y2"},
    {16, "Drawing", "addr hDC"},
    {17, "ImageMoved", "long x, long y"},
};

// The Qt type that carries a type of the interface.
QByteArray QtType(const QString& type) {
  // Built once, on the first call. Addresses map to qintptr because a long becomes a 32-bit int,
  // which could not hold a 64-bit pointer. The starred types stand for out-parameters and stay
  // pointers.
  static const std::map<QString, QByteArray> kTypes = {
      {"long", "int"},          {"BOOL", "bool"},       {"double", "double"}, {"BSTR", "QString"},
      {"OLE_COLOR", "uint"},    {"addr", "qintptr"},    {"long*", "int*"},    {"double*", "double*"},
      {"short", "short"},       {"void", "void"},
  };
  const auto found = kTypes.find(type);
  // An unlisted type gives "?", which is no Qt type name, so a misspelt type in a table fails its
  // comparison instead of passing unnoticed.
  return found == kTypes.end() ? QByteArray("?") : found->second;
}

struct Parameter {
  QByteArray type;
  QByteArray name;
};

// Turns a table's parameter text into Qt types and names, in order: "long x, long y" gives {int,
// x} and {int, y}. Empty text gives an empty list, which is how a member without parameters is
// written.
std::vector<Parameter> Parameters(const char* text) {
  std::vector<Parameter> parameters;
  // Skipping empty parts matters for the empty text: split would otherwise return one empty part,
  // and words[1] below would not exist.
  for (const QString& part : QString::fromLatin1(text).split(',', Qt::SkipEmptyParts)) {
    // The space after each comma has to go first. Left in place, " long y" would split into an
    // empty word, "long" and "y", and the type would be read from the empty word.
    QStringList words = part.trimmed().split(' ');
    parameters.push_back({QtType(words[0]), words[1].toLatin1()});
  }
  return parameters;
}

// Returns the first method with this name and kind, or an invalid QMetaMethod if there is none, so
// callers check isValid() before using it. The scan starts at index 0 and so covers inherited
// methods too, base classes first.
QMetaMethod FindMethod(const QMetaObject& meta, const char* name, QMetaMethod::MethodType kind) {
  for (int i = 0; i < meta.methodCount(); ++i) {
    const QMetaMethod method = meta.method(i);
    // The kind is part of the match, so a signal is not accepted where an invokable method is
    // expected, nor the other way round.
    if (method.methodType() == kind && method.name() == name) return method;
  }
  return QMetaMethod();
}

// Checks number, types and names of the parameters in declaration order. A failed ASSERT leaves
// only this helper, not the calling test, which goes on with its next row; the caller's
// SCOPED_TRACE names the member concerned.
void ExpectParameters(const QMetaMethod& method, const char* params) {
  const auto expected = Parameters(params);
  // Has to stop the helper on a mismatch, because the loop below indexes the expected list by the
  // method's own parameter count.
  ASSERT_EQ(method.parameterCount(), int(expected.size()));
  for (int i = 0; i < method.parameterCount(); ++i) {
    // Type names are compared as text, so the declaration must use the spelling from QtType; moc
    // does not resolve an alias such as qint32 to int.
    EXPECT_EQ(method.parameterTypes()[i], expected[i].type) << "parameter " << i;
    EXPECT_EQ(method.parameterNames()[i], expected[i].name) << "parameter " << i;
  }
}

// Works in both directions: the size check catches class info entries that have no row in
// kMembers, and the loop catches rows whose member is missing, renamed or of another type.
TEST(ControlInterfaceTest, EveryMemberOfTheTypeLibraryIsThereWithItsIdKindAndTypes) {
  const QMetaObject& meta = Pictor::staticMetaObject;
  std::map<QString, QString> dispIds;
  // Starting at the offset leaves out class info inherited from the Qt base classes.
  for (int i = meta.classInfoOffset(); i < meta.classInfoCount(); ++i) {
    const QMetaClassInfo info = meta.classInfo(i);
    // Seven is the length of "DispId."; the rest of the name is the key, so "DispId.46" is stored
    // under "46". If an id were declared twice, the later entry would replace the earlier one and
    // the size would fall short.
    if (std::strncmp(info.name(), "DispId.", 7) == 0) dispIds[QString(info.name() + 7)] = info.value();
  }
  // Must come before the loop, because operator[] there inserts an empty entry for an id that is
  // missing and would change the size.
  EXPECT_EQ(dispIds.size(), std::size(kMembers)) << "140 members and 4 stock members";
  for (const Member& member : kMembers) {
    SCOPED_TRACE(member.name);
    // For a missing id this compares an empty string with the name. It is only an EXPECT, so the
    // member itself is still checked.
    EXPECT_EQ(dispIds[QString::number(member.dispId)], member.name);
    if (member.property) {
      const int index = meta.indexOfProperty(member.name);
      // indexOfProperty gives -1 for an unknown name. The ASSERT ends the whole test here, so the
      // rows after a missing property are not reported.
      ASSERT_GE(index, 0);
      const QMetaProperty property = meta.property(index);
      const QByteArray type = QtType(member.type);
      // qintptr is an alias for an integer type that depends on the platform, so its meta type is
      // taken at compile time; the other types are resolved by name. Comparing ids then ignores
      // how the property spells its type.
      const QMetaType expected = type == "qintptr" ? QMetaType::fromType<qintptr>() : QMetaType::fromName(type);
      EXPECT_EQ(expected.id(), property.metaType().id());
      EXPECT_EQ(property.isWritable(), !member.readOnly);
    } else {
      // QMetaMethod::Method matches functions marked Q_INVOKABLE. A member turned into a slot has
      // another kind and would no longer be found.
      const QMetaMethod method = FindMethod(meta, member.name, QMetaMethod::Method);
      ASSERT_TRUE(method.isValid());
      EXPECT_EQ(QByteArray(method.typeName()), QtType(member.type));
      ExpectParameters(method, member.params);
    }
  }
}

// As with the members, the total catches signals that have no row, and the loop catches rows that
// have no signal.
TEST(ControlInterfaceTest, TheSeventeenEventsAreSignalsWithTheirIds) {
  const QMetaObject& meta = Pictor::staticMetaObject;
  int signalCount = 0;
  // Counts only signals declared by Pictor itself, since methodOffset() skips those of its bases.
  // moc adds an extra entry for each default argument it can leave out, so a signal with a default
  // argument would raise the count above 17.
  for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) signalCount += meta.method(i).methodType() == QMetaMethod::Signal;
  EXPECT_EQ(signalCount, 17);
  for (const Event& event : kEvents) {
    SCOPED_TRACE(event.name);
    const QByteArray key = "EventId." + QByteArray::number(event.id);
    const int info = meta.indexOfClassInfo(key.constData());
    // Guards the classInfo() call below, as indexOfClassInfo gives -1 when the key is missing.
    ASSERT_GE(info, 0);
    EXPECT_STREQ(meta.classInfo(info).value(), event.name);
    const QMetaMethod method = FindMethod(meta, event.name, QMetaMethod::Signal);
    ASSERT_TRUE(method.isValid());
    ExpectParameters(method, event.params);
  }
}

// The looked-up enumerators need no guard of their own: a missing one yields an invalid QMetaEnum,
// whose keyToValue() is -1 and whose keyCount() is 0, so the expectations fail without a crash.
TEST(ControlInterfaceTest, EnumerationsAndHelpStringsAreInTheMetaObject) {
  const QMetaObject& meta = Pictor::staticMetaObject;
  const QMetaEnum start = meta.enumerator(meta.indexOfEnumerator("BayerFilterStart"));
  // Hosts may look keys up by their text, so the spelling is part of the interface and must stay
  // exactly as written here, as must the value.
  EXPECT_EQ(start.keyToValue("BFTSART_BG"), 2);
  const QMetaEnum mode = meta.enumerator(meta.indexOfEnumerator("HistogramMode"));
  EXPECT_EQ(mode.keyToValue("HISTOGRAM_LINE"), 7);
  const QMetaEnum lines = meta.enumerator(meta.indexOfEnumerator("HistogramLines"));
  EXPECT_EQ(lines.keyCount(), 16);
  for (const char* name : {"BufferFillMode", "LineDirection", "BayerFilterMethod", "Translation"}) {
    EXPECT_GE(meta.indexOfEnumerator(name), 0) << name;
  }
  // Counts the "Help." entries of Pictor alone. The total is exact, so adding or removing a help
  // text means changing the 23 below.
  int help = 0;
  for (int i = meta.classInfoOffset(); i < meta.classInfoCount(); ++i) help += std::strncmp(meta.classInfo(i).name(), "Help.", 5) == 0;
  EXPECT_EQ(help, 23);
  EXPECT_STREQ(meta.classInfo(meta.indexOfClassInfo("Help.BayerFilterMethod")).value(), "Dekompress");
}

// Gives each test a new Pictor with its initial values, which several tests rely on. The control
// is a member, so the UiTest base is constructed before it and destroyed after it.
class ControlTest : public UiTest {
 protected:
  Pictor control;
};

// Tries both ways a host can write. Qt's own setProperty just returns false, while the late-bound
// path also finds the name without regard to case and explains the refusal in its message.
TEST_F(ControlTest, WritingAReadOnlyPropertyFails) {
  EXPECT_FALSE(control.setProperty("ImageWidth", 5));
  QString message;
  EXPECT_FALSE(qv::platform::LateBound::Set(&control, "imagewidth", 5, &message));
  EXPECT_TRUE(message.contains("read-only")) << message.toStdString();
  // With no picture set the width is 0, so a write that slipped through would show up as 5.
  EXPECT_EQ(control.GetImageWidth(), 0);
}

// An error raised inside a setter must do three things: fill the error record, leave the old value
// in place and release the process lock. A lock left held would stall other threads that need it.
TEST_F(ControlTest, BadValuesRaiseTheirErrorsAndLeaveTheLockFree) {
  struct Case {
    const char* property;
    QVariant value;
    const char* text;
  };
  const Case cases[] = {
      {"BufferFillMode", 5, "Ungültiger BufferFillMode!"},
      {"BufferFillMode", -1, "Ungültiger BufferFillMode!"},
      {"HistogramMode", 8, "Unbekannter Histogram-Mode!"},
      {"HistogramLines", 16, "Ungültige Linie(n)!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.property);
    // Without this, the record left by the previous case could satisfy the checks of the current
    // one.
    control.ClearLastError();
    // The result is left unchecked because Qt reports only whether the write was carried out. What
    // the setter objected to is found in the control's error record.
    control.setProperty(c.property, c.value);
    EXPECT_EQ(control.LastErrorCode(), 0x800A0005u);
    EXPECT_EQ(control.LastErrorDescription(), QString::fromUtf8(c.text));
    bool taken = false;
    // The attempt has to come from a second thread. On this one a lock still held would go
    // unnoticed or be misused: a recursive mutex would be granted again, and a plain one must not
    // be tried by its owner. The thread that takes the lock also releases it.
    std::thread other([&] {
      taken = PictorLock().try_lock();
      if (taken) PictorLock().unlock();
    });
    // Joining first ensures that the other thread has finished writing taken before it is read.
    other.join();
    EXPECT_TRUE(taken) << "another thread takes the process lock at once";
  }
  // These are the initial values, the same ones the persistence test expects, so none of the four
  // refused writes got through.
  EXPECT_EQ(control.GetBufferFillMode(), 1) << "the values stay";
  EXPECT_EQ(control.GetHistogramMode(), 0);
  EXPECT_EQ(control.GetHistogramLines(), 15);
  // Through the late-bound path the error fails the call with its text.
  QString message;
  // Unlike setProperty above, this call returns false when the setter raises an error, and passes
  // the description on in the message.
  EXPECT_FALSE(qv::platform::LateBound::Set(&control, "histogrammode", 9, &message));
  EXPECT_TRUE(message.contains("Unbekannter Histogram-Mode!")) << message.toStdString();
}

// Forces one allocation to fail and checks that the description joins the message with the failing
// operation in brackets. The code differs from the one for bad values, so hosts can tell the two
// apart.
TEST_F(ControlTest, AStoreFailureRaisesItsMessageAndOperation) {
  // The hook is asked with the name of the allocation site and a size; true makes that allocation
  // fail. Matching a single name leaves other allocations alone, and the text must equal the one
  // the store passes.
  SetPictorAllocationSeamForTests([](const char* site, size_t) { return std::strcmp(site, "CInfoText::GetNewHeight()") == 0; });
  control.ReserveInfoTextLen(10, 10);
  // The hook is set by a free function and does not belong to the control, so it has to be removed
  // again or it would carry over into later tests.
  SetPictorAllocationSeamForTests(nullptr);
  EXPECT_EQ(control.LastErrorCode(), 0x800A0007u);
  EXPECT_EQ(control.LastErrorDescription(),
            QString::fromUtf8("Speicher konnte nicht angelegt werden! [CInfoText::GetNewHeight()]"));
  EXPECT_TRUE(PictorLock().try_lock());
  PictorLock().unlock();
}

// With false, ExchangeProperties writes the control's values into the map; with true it reads them
// back. The stored names are not always the property names: ViewZoom is kept as "Zoom" and
// DisplayContrastBase as "ContrastBase". Renaming one would lose the values hosts have already
// saved.
TEST_F(ControlTest, InitialPersistentValuesAreExchangedUnderTheirStoredNames) {
  QVariantMap saved;
  control.ExchangeProperties(saved, false);
  const std::map<QString, QVariant> expected = {
      {"BGColor", TranslateOleColour(0x8000000C)},
      {"InfotextBGColor", 0xFFFFFFu},
      {"InfotextTextColor", 0u},
      {"InfotextVisible", false},
      {"Histogram", false},
      {"HistogramLines", 15},
      {"HistogramMode", 0},
      {"BayerFilterStart", 0},
      {"BayerFilterMethod", 0},
      {"BufferFillMode", 1},
      {"Brightness", 0.0},
      {"BasicBrightness", 0.0},
      {"Contrast", 0.0},
      {"ContrastBase", 128},
      {"HandleMouse", true},
      {"FastZoomedMove", true},
      {"WaitCursorEnabled", true},
      {"DropFileEnabled", false},
      {"FitWin", false},
      {"Flip", false},
      {"Zoom", 1.0},
      {"Paint", true},
  };
  // Together with the loop this makes the two sets of names equal: an extra stored entry fails
  // here, a missing one below.
  EXPECT_EQ(saved.size(), qsizetype(expected.size()));
  for (const auto& [name, value] : expected) {
    ASSERT_TRUE(saved.contains(name)) << name.toStdString();
    // Compared as text, so that differing number types do not matter: 1.0 and 1 both read "1". A
    // boolean still differs from a number, since false reads "false" and not "0".
    EXPECT_EQ(saved[name].toString(), value.toString()) << name.toStdString();
  }
}

// Two of the stored values are outside what the setters keep: a contrast base of 0 comes back as 1
// and a filter start of 6 as 2. This shows that loading does not copy raw values into the control.
TEST_F(ControlTest, LoadingRunsEachStoredValueThroughItsSetterInOrder) {
  QVariantMap stored{{"ContrastBase", 0}, {"Zoom", 2.5}, {"BayerFilterStart", 6}};
  control.ExchangeProperties(stored, true);
  EXPECT_EQ(control.GetDisplayContrastBase(), 1);
  EXPECT_EQ(control.GetViewZoom(), 2.5);
  EXPECT_EQ(control.GetBayerFilterStart(), 2);
  EXPECT_TRUE(control.GetPaint()) << "a missing entry keeps the value";

  // The fill mode is exchanged before the brightness: stored as manual, the
  // new brightness does not refill the picture shown.
  std::vector<uint8_t> frame(16 * 4, 100);
  // The frame is 16 by 4 pixels at 8 bits, so it needs 64 bytes, all with the grey value 100 that
  // the later checks start from.
  ASSERT_TRUE(control.SetColorPicture(reinterpret_cast<qintptr>(frame.data()), 16, 4, 8));
  // A QVariantMap sorts by key and so cannot carry an order of its own; the sequence comes from
  // ExchangeProperties. If brightness were applied while the initial fill mode 1 was still active,
  // the picture would be refilled too early.
  QVariantMap manual{{"BufferFillMode", 0}, {"Brightness", 0.5}};
  control.ExchangeProperties(manual, true);
  EXPECT_EQ(control.GetDisplayBrightness(), 0.5);
  // The brightness is already stored, but the picture still has its old grey value because mode 0
  // leaves refilling to the host.
  EXPECT_EQ(control.GetGreyLevel(2, 2), 100);
  control.RefreshImageBuffer();
  // After the explicit refresh the brightness of 0.5 takes effect: 100 rises by 127, about half of
  // the 8-bit range, to 227.
  EXPECT_EQ(control.GetGreyLevel(2, 2), 227);
}

// Covers the forms a colour can arrive in: a system index with the high bit set, a plain RGB value
// and one with a flag in its top byte. The getters give plain RGB in each case.
TEST_F(ControlTest, SystemColoursAreTranslatedAndGettersGiveRgb) {
  const QColor face = QGuiApplication::palette().color(QPalette::Active, QPalette::Button);
  control.SetBackColor(0x8000000F);
  // Red sits in the lowest byte and blue in the third, the reverse of Qt's own QRgb order. Red
  // 240, green 230 and blue 220 would give 0x00DCE6F0.
  EXPECT_EQ(control.GetBackColor(), uint32_t(face.red() | face.green() << 8 | face.blue() << 16));
  control.SetInfotextColor(0x00123456);
  EXPECT_EQ(control.GetInfotextColor(), 0x00123456u);
  control.SetInfotextBackground(0x02123456);
  // The top byte 0x02 is dropped and the lower three bytes stay as they were.
  EXPECT_EQ(control.GetInfotextBackground(), 0x00123456u);
  const QColor text = QGuiApplication::palette().color(QPalette::Active, QPalette::ButtonText);
  EXPECT_EQ(TranslateOleColour(0x80000012), uint32_t(text.red() | text.green() << 8 | text.blue() << 16));
  // An index that stands for no system colour becomes 0, which is black, and not an error.
  EXPECT_EQ(TranslateOleColour(0x800000FF), 0u);
  EXPECT_TRUE(control.Modified());
}

TEST_F(ControlTest, TheVersionTextCarriesTheBuild) {
  // The bracket holds a build date and time in the style of __DATE__ and __TIME__, where a
  // one-digit day is padded with a space; hence [ 0-9] before the second digit, which accepts both
  // " 3" and "13". The anchors rule out any text around it.
  const QRegularExpression format(R"(^Pictor Release Version 1\.0 Build 1900 \[[A-Z][a-z]{2} [ 0-9]\d \d{4} \d\d:\d\d:\d\d\]$)");
  EXPECT_TRUE(format.match(control.GetVersionString()).hasMatch()) << control.GetVersionString().toStdString();
}

// The source is handed over as a bare number, so the setter has to recognise a live control by its
// address without following it. Zero, a stale address and an arbitrary number all fall back to the
// control itself.
TEST_F(ControlTest, TheHistogramSourceIsALiveControlOrThisOne) {
  EXPECT_EQ(control.GetHistogramSource(), control.GetlpCtrl());
  auto other = std::make_unique<Pictor>();
  control.SetHistogramSource(other->GetlpCtrl());
  EXPECT_EQ(control.GetHistogramSource(), other->GetlpCtrl());
  control.SetHistogramSource(0);
  EXPECT_EQ(control.GetHistogramSource(), control.GetlpCtrl());
  // The address has to be saved while the other control still exists. No new Pictor may be created
  // between the reset and the next call, because it could land on the same address and count as
  // live.
  const qintptr gone = other->GetlpCtrl();
  other.reset();
  control.SetHistogramSource(gone);
  EXPECT_EQ(control.GetHistogramSource(), control.GetlpCtrl());
  control.SetHistogramSource(12345);
  EXPECT_EQ(control.GetHistogramSource(), control.GetlpCtrl());
}

// The texts are copied out while the box is open and checked after it has closed. Had the handler
// not run, both strings would be empty and the checks would fail.
TEST_F(ControlTest, TheAboutBoxShowsItsCaptionAndVersion) {
  QString caption, version;
  // Registered before AboutBox() is called, because a modal box holds up the caller until
  // something closes it; here the handler does so by pressing IDOK as its last step.
  OnModal("PictorAboutBox", [&](QDialog& box) {
    caption = box.windowTitle();
    version = qv::ui::testing::Text(&box, "version");
    qv::ui::testing::Screenshot(&box, "pictor_about_box");
    qv::ui::testing::Press(&box, "IDOK");
  });
  control.AboutBox();
  EXPECT_EQ(caption, "About Pictor Control");
  EXPECT_EQ(version, "Pictor Control, Version 1.0");
}

}  // namespace
