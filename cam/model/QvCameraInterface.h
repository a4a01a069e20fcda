#pragma once

// The camera model: one object stands for the camera behind one network video
// interface and is bound, for its whole life, to the QvGrabber that talks to
// that interface. It keeps the camera type's limits, the identity of the
// interface module, the image and acquisition settings (which its setters only
// check and store; UpdateToCamera pushes them to the grabber and the
// interface), a table of named camera-specific parameters and the text of the
// interface's GPIO look-up table. Camera types derive from it.
//
// A camera is used by one thread at a time. The rest of its per-object state
// lives in a process-wide table of side records, which has a lock of its own.
//
// The class is built in several files:
//   QvCameraInterface.cpp  construction, destruction, identity, grab delegation
//   QvCameraSettings.cpp   image and acquisition settings, the push to the grabber
//   QvCameraParameters.cpp the named parameter table, gain and offset information
//   QvCameraDescription.cpp the camera description in XML: document, camera section
//   QvCameraGrabberSection.cpp the description's grabber and input/output section
//   CameraSideRecord.cpp   the side records

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "QvCameraLimits.h"
#include "QvChannel.h"
#include "QvErrorInterface.h"
#include "QvExport.h"

class QvGrabber;
class QvImageBuffer;
class QvPixelType;
class QvXMLDocument;
struct CameraSideRecord;

class QV_EXPORT QvCameraInterface : public QvErrorInterface {
 public:
  enum ImageType : uint32_t { IMAGE_TYPE_LINE_SCAN = 0, IMAGE_TYPE_AREA_SCAN = 1 };
  enum SynchronizationMode : uint32_t {
    SYNC_FREE_RUN_PROGRAMMABLE = 0,
    SYNC_FREE_RUN_EDGE_CONTROLLED = 1,
    SYNC_EX_SYNC_LEVEL_CONTROLLED = 2,
    SYNC_EX_SYNC_PROGRAMMABLE = 3,
    SYNC_EX_SYNC_EDGE_CONTROLLED = 4,
  };
  enum ParameterType : uint32_t {
    PT_STRING = 0,
    PT_UCHAR = 1,
    PT_CHAR = 2,
    PT_SHORT = 3,
    PT_USHORT = 4,
    PT_INT = 5,
    PT_UINT = 6,
    PT_LONG = 7,
    PT_ULONG = 8,
    PT_FLOAT = 9,
    PT_DOUBLE = 10,
    PT_BOOL = 11,
    PT_ENUMERATION = 12,
    PT_INVALID = 13,
  };

  // One declared parameter: every range pair and value field; the type
  // decides which are used.
  struct ParameterEntry {
    std::string name;
    ParameterType type = PT_INVALID;
    int32_t signedMin = 0, signedMax = 0;
    uint32_t unsignedMin = 0, unsignedMax = 0;
    double doubleMin = 0.0, doubleMax = 0.0;
    int32_t signedValue = 0;
    uint32_t unsignedValue = 0;
    double doubleValue = 0.0;
    std::string stringValue;
    std::vector<std::string> enumTexts;
  };

  // Never throws: a failed construction leaves its error in the record, which
  // whoever constructs a camera reads at once (GetErrorInfo).
  QvCameraInterface(QvGrabber* grabber, const QvCameraLimits& limits);
  ~QvCameraInterface() override;
  QvCameraInterface(const QvCameraInterface&) = delete;
  QvCameraInterface& operator=(const QvCameraInterface&) = delete;

  virtual QvGrabber& GetGrabber() const;
  // Pushes the model into the grabber (InternalUpdate) and, unless the
  // grabber is a multicast slave, into the interface (QvGrabber::SaveConfig).
  virtual uint32_t UpdateToCamera(bool flag) const;

 protected:
  virtual uint32_t InternalUpdate(bool flag) const;

 public:
  // The camera description: one "camera" element, named after the device,
  // among the children of the element under the document's cursor; the
  // cursor ends on that element again.
  virtual uint32_t SaveToXML(QvXMLDocument& document) const;
  virtual uint32_t LoadFromXML(QvXMLDocument& document);

 protected:
  // With the cursor on the "camera" element, to which they return. Camera
  // types that add a section call these first; failures about the
  // "NQ2400-DVT" element are thrown as QvErrorInfo.
  virtual uint32_t InternalSave(QvXMLDocument& document) const;
  virtual uint32_t InternalLoad(QvXMLDocument& document);

 public:
  virtual uint32_t ShowDialog(void* parent);
  virtual uint32_t OnApply(void* page);

 protected:
  virtual uint32_t AddPropertyPage(void* sheet);

 public:
  virtual uint32_t SetImageType(const ImageType& type);
  virtual uint32_t GetImageType(ImageType& type) const;
  virtual uint32_t SetSizeX(uint16_t size);
  virtual uint32_t GetSizeX(uint16_t& size) const;
  virtual uint32_t SetSizeY(uint16_t size);
  virtual uint32_t GetSizeY(uint16_t& size) const;
  virtual uint32_t SetOffsetX(uint16_t offset);
  virtual uint32_t GetOffsetX(uint16_t& offset) const;
  virtual uint32_t SetOffsetY(uint16_t offset);
  virtual uint32_t GetOffsetY(uint16_t& offset) const;
  virtual uint32_t SetDecimationX(uint16_t decimation);
  virtual uint32_t GetDecimationX(uint16_t& decimation) const;
  virtual uint32_t SetDecimationY(uint16_t decimation);
  virtual uint32_t GetDecimationY(uint16_t& decimation) const;
  virtual uint32_t SetBinningX(uint16_t binning);
  virtual uint32_t GetBinningX(uint16_t& binning) const;
  virtual uint32_t SetBinningY(uint16_t binning);
  virtual uint32_t GetBinningY(uint16_t& binning) const;
  virtual uint32_t SetPixelType(const uint32_t& pixelType);
  virtual uint32_t GetPixelType(uint32_t& pixelType) const;
  virtual uint32_t SetTapQuantity(uint8_t taps);
  virtual uint32_t GetTapQuantity(uint8_t& taps) const;
  virtual uint32_t SetBlackLevel(uint16_t level);
  virtual uint32_t GetBlackLevel(uint16_t& level) const;
  virtual uint32_t SetSynchronizationMode(const SynchronizationMode& mode);
  virtual uint32_t GetSynchronizationMode(SynchronizationMode& mode) const;
  virtual uint32_t SetExposureTime(uint32_t time);
  virtual uint32_t GetExposureTime(uint32_t& time) const;
  virtual uint32_t SetFrameRate(double rate);
  virtual uint32_t GetFrameRate(double& rate) const;
  // Taps count from 1; tap 0 sets every tap. The unsigned forms pass the 16
  // bits on to the signed ones.
  virtual uint32_t SetGain(uint16_t tap, int16_t gain);
  virtual uint32_t SetGain(uint16_t tap, uint16_t gain);
  virtual uint32_t GetGain(uint16_t tap, int16_t& gain) const;
  virtual uint32_t GetGain(uint16_t tap, uint16_t& gain) const;
  virtual uint32_t SetOffset(uint16_t tap, int16_t offset);
  virtual uint32_t SetOffset(uint16_t tap, uint16_t offset);
  virtual uint32_t GetOffset(uint16_t tap, int16_t& offset) const;
  virtual uint32_t GetOffset(uint16_t tap, uint16_t& offset) const;
  virtual uint32_t SetDigitalShift(uint16_t shift);
  virtual uint32_t GetDigitalShift(uint16_t& shift) const;
  virtual uint32_t SetTestPattern(uint16_t pattern);
  virtual uint32_t GetTestPattern(uint16_t& pattern) const;
  virtual uint32_t SetImageFlip(bool flip);
  virtual uint32_t GetImageFlip(bool& flip) const;
  // The base class knows no identity: 0, the text unchanged.
  virtual uint32_t GetVendor(std::string& vendor);
  virtual uint32_t GetCameraModel(std::string& model);
  virtual uint32_t GetSerialNumber(std::string& serial);
  virtual uint32_t GetProductID(std::string& product);
  virtual uint32_t ResetCamera();
  // Forwarded to the grabber unchanged.
  virtual uint32_t Grab(const QvChannel& channel, QvImageBuffer& buffer, uint32_t flags);
  virtual uint32_t StartGrabbing(const QvChannel& channel, QvImageBuffer& buffer);
  virtual uint32_t StopGrabbing(const QvChannel& channel);
  virtual bool IsStarted(const QvChannel& channel);
  virtual bool IsStopped(const QvChannel& channel);
  virtual uint8_t GetModuleID() const;
  virtual uint8_t GetSubModuleID() const;
  virtual uint16_t GetParameterCount() const;
  virtual uint32_t GetParameterInfo(const std::string& name, ParameterType& type) const;
  virtual uint32_t GetParameterInfo(uint16_t index, std::string& name, ParameterType& type) const;
  virtual ParameterType GetParameterType(const std::string& name) const;
  virtual ParameterType GetParameterType(uint16_t index) const;
  // `long` and `unsigned long` keep 32-bit values: one outside 32 bits fails
  // the range check.
  virtual uint32_t SetParameter(const std::string& name, bool value);
  virtual uint32_t SetParameter(const std::string& name, double value);
  virtual uint32_t SetParameter(const std::string& name, float value);
  virtual uint32_t SetParameter(const std::string& name, unsigned long value);
  virtual uint32_t SetParameter(const std::string& name, long value);
  virtual uint32_t SetParameter(const std::string& name, unsigned int value);
  virtual uint32_t SetParameter(const std::string& name, int value);
  virtual uint32_t SetParameter(const std::string& name, unsigned short value);
  virtual uint32_t SetParameter(const std::string& name, short value);
  virtual uint32_t SetParameter(const std::string& name, unsigned char value);
  virtual uint32_t SetParameter(const std::string& name, char value);
  virtual uint32_t SetParameter(const std::string& name, const std::string& value);
  virtual uint32_t GetParameter(const std::string& name, bool& value) const;
  virtual uint32_t GetParameter(const std::string& name, double& value) const;
  virtual uint32_t GetParameter(const std::string& name, float& value) const;
  virtual uint32_t GetParameter(const std::string& name, unsigned long& value) const;
  virtual uint32_t GetParameter(const std::string& name, long& value) const;
  virtual uint32_t GetParameter(const std::string& name, unsigned int& value) const;
  virtual uint32_t GetParameter(const std::string& name, int& value) const;
  virtual uint32_t GetParameter(const std::string& name, unsigned short& value) const;
  virtual uint32_t GetParameter(const std::string& name, short& value) const;
  virtual uint32_t GetParameter(const std::string& name, unsigned char& value) const;
  virtual uint32_t GetParameter(const std::string& name, char& value) const;
  virtual uint32_t GetParameter(const std::string& name, std::string& value) const;
  virtual const QvCameraLimits& GetLimits() const;
  virtual void SetSerialFreeForm(bool on);
  virtual bool GetSerialFreeForm() const;

 protected:
  // Declares a parameter with the default range of its type; a name declared
  // again gets a second entry, and the name then finds the newest.
  virtual uint32_t AddParameter(const std::string& name, ParameterType type);

 public:
  uint32_t StartGrabbing(const QvChannel& channel, QvImageBuffer& buffer, uint32_t flags);
  uint32_t SetDecimationBlockX(uint16_t block);
  uint32_t GetDecimationBlockX(uint16_t& block) const;
  uint32_t SetDecimationBlockY(uint16_t block);
  uint32_t GetDecimationBlockY(uint16_t& block) const;
  // The pixel type the grabber delivers after shifting every pixel right by
  // its pixel shifting amount; 25 when the shift has no such type.
  uint32_t GetEffectivePixelType(uint32_t& pixelType) const;
  uint32_t GetEnumParameterCount(const std::string& name, unsigned long& count) const;
  uint32_t GetEnumParameterValue(const std::string& name, unsigned long index, std::string& text) const;
  uint32_t SetParameterRange(const std::string& name, long min, long max);
  uint32_t SetParameterRange(const std::string& name, unsigned long min, unsigned long max);
  uint32_t SetParameterRange(const std::string& name, double min, double max);
  uint32_t GetParameterRange(const std::string& name, long& min, long& max) const;
  uint32_t GetParameterRange(const std::string& name, unsigned long& min, unsigned long& max) const;
  uint32_t GetParameterRange(const std::string& name, double& min, double& max) const;
  uint32_t SetGainInformation(uint16_t tap, const std::string& name, int16_t min, int16_t max);
  uint32_t GetGainInformation(uint16_t tap, std::string& name, int16_t& min, int16_t& max) const;
  uint32_t SetOffsetInformation(uint16_t tap, const std::string& name, int16_t min, int16_t max);
  uint32_t GetOffsetInformation(uint16_t tap, std::string& name, int16_t& min, int16_t& max) const;

  // The property-sheet callback of the configuration dialog: on the sheet's
  // initialisation notice (message 1) it adds the context-help extended
  // style (0x400) to the sheet, whose extended-style word `window` points
  // to. Always 0.
  static int32_t ConfigurationSheetCallback(void* window, uint32_t message, intptr_t parameter);

 protected:
  uint32_t AddParameter(const std::string& name, ParameterType type, long min, long max);
  uint32_t AddParameter(const std::string& name, ParameterType type, unsigned long min, unsigned long max);
  uint32_t AddParameter(const std::string& name, ParameterType type, double min, double max);
  uint32_t AddEnumParameterValue(const std::string& name, const std::string& text);
  void SetAutoParameterImplementation(bool on);
  bool GetAutoParameterImplementation() const;

  // The grabber section of the camera description, inside "NQ2400-DVT".
  uint32_t SaveGrabberSection(QvXMLDocument& document) const;
  uint32_t LoadGrabberSection(QvXMLDocument& document);

  // The camera's side record: a copy, and a change under the table's lock.
  CameraSideRecord Side() const;
  void UpdateSide(const std::function<void(CameraSideRecord&)>& change) const;
  uint32_t Fail(const char* message, uint32_t code, uint32_t line) const;

  // The look-up-table program last given to the interface.
  std::string m_lookUpTable;

 private:
  // The entry the name finds (the newest of that name), null when none.
  ParameterEntry* FindParameter(const std::string& name);
  const ParameterEntry* FindParameter(const std::string& name) const;
  // The common steps of the typed accessors: the auto flag, the name, the
  // type; null with the code in `result` when one fails.
  const ParameterEntry* Accessible(const std::string& name, std::initializer_list<ParameterType> accepted,
                                   uint32_t& result) const;
  uint32_t SetSigned(const std::string& name, ParameterType type, int64_t value);
  uint32_t SetUnsigned(const std::string& name, std::initializer_list<ParameterType> types, uint64_t value);
  uint32_t SetDouble(const std::string& name, ParameterType type, double value);
  uint32_t CheckedTapValue(const char* text, int16_t value, int16_t min, int16_t max, uint32_t line) const;
  // The gain (or offset) of a tap, 0 for every tap.
  uint32_t SetTapValue(bool gain, uint16_t tap, int16_t value);

  QvCameraLimits m_limits;
  QvGrabber* m_grabber;
  uint8_t m_moduleId = 0;
  uint8_t m_subModuleId = 0;
  uint8_t m_versionMajor = 0;
  uint8_t m_versionMinor = 0;
  ImageType m_imageType = IMAGE_TYPE_AREA_SCAN;
  uint16_t m_sizeX = 640, m_sizeY = 480;
  uint16_t m_offsetX = 0, m_offsetY = 0;
  uint16_t m_binningX = 1, m_binningY = 1;
  uint16_t m_decimationX = 1, m_decimationY = 1;
  uint32_t m_pixelType = 0;
  QvPixelType* m_pixelTypeObject = nullptr;
  uint8_t m_tapQuantity = 1;
  uint16_t m_blackLevel = 0;
  SynchronizationMode m_synchronizationMode = SYNC_FREE_RUN_PROGRAMMABLE;
  uint32_t m_exposureTime = 1;
  double m_frameRate = 0.1;
  std::vector<int16_t> m_gains;
  std::vector<int16_t> m_offsets;
  uint16_t m_digitalShift = 0;
  uint16_t m_testPattern = 0;
  bool m_imageFlip = false;
  std::vector<ParameterEntry> m_parameters;
  std::map<std::string, uint16_t> m_parameterIndex;
  bool m_serialFreeForm = true;

 protected:
  // The pages of the configuration dialog while it is shown.
  void* m_grabberPage = nullptr;
  void* m_imagePage = nullptr;
  void* m_rescalerPage = nullptr;
  void* m_pulseGeneratorPage = nullptr;
  void* m_lookUpTablePage = nullptr;
  void* m_functionPage = nullptr;
  int32_t m_firstPageIndex = -1;
  uint8_t GetVersionMajor() const { return m_versionMajor; }
  uint8_t GetVersionMinor() const { return m_versionMinor; }
};
