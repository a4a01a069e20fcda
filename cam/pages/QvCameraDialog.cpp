// The camera's configuration dialog: ShowDialog builds the sheet and runs
// it, AddPropertyPage makes the standard pages and fills them from the
// camera, its grabber and the device, OnApply writes an applied page back.

#include <algorithm>
#include <typeinfo>

#include "CCamLibApp.h"
#include "CameraDialogEntry.h"
#include "CameraSideRecord.h"
#include "CompareFirmwareVersion.h"
#include "QvCameraFreeFormPage.h"
#include "QvCameraInterface.h"
#include "QvCameraLVDS.h"
#include "QvCameraLink.h"
#include "QvCameraPropertiesPage.h"
#include "QvCounterPage.h"
#include "QvDebouncerPage.h"
#include "QvDelayerPage.h"
#include "QvDevice.h"
#include "QvGPIOControlPage.h"
#include "QvGPIOFunctionPage.h"
#include "QvGPIOLookUp.h"
#include "QvGrabber.h"
#include "QvGrabberPage.h"
#include "QvImagePage.h"
#include "QvPropertySheet.h"
#include "QvPulseGeneratorPage.h"
#include "QvRescalerPage.h"
#include "QvResultCode.h"
#include "QvTimestampPage.h"
#include "QvTimestampTriggersPage.h"

namespace {

// The sheet's result for OK. ShowDialog takes any other result, including the 0 it starts with, as
// aborted.
constexpr int kIdOk = 1;

// Read anew at each call; without the setting the default 0 keeps the trigger page out.
int ShowTriggerPage() { return CCamLibApp::Instance().Settings().ReadInt("", "ShowTriggerPage", 0); }

// Camera types whose own page carries what the properties page would show:
// exactly these types, not types derived from them.
bool HasOwnSettingsPage(const QvCameraInterface& camera) {
  // On a reference to a polymorphic object typeid gives the dynamic type, so a class derived from
  // QvCameraLink compares unequal and still gets the properties page.
  const std::type_info& type = typeid(camera);
  return type == typeid(QvCameraLink) || type == typeid(QvCameraLVDS);
}

// Fills the page's general values and one slot per channel. OnApply is the counterpart and has to
// undo each conversion made here.
void LoadGrabberPage(QvGrabberPage& page, QvGrabber& grabber, uint8_t major, uint8_t minor) {
  page.m_testPattern = grabber.GetImageGenerator();
  page.m_waterLevel = grabber.GetWaterLevel();
  // The page holds half the grabber's value and OnApply doubles it again: a shift of 4 is kept as
  // 2 and written back as 4.
  page.m_pixelShifting = grabber.GetPixelShifting() / 2;
  page.m_invertPixelData = grabber.GetPixelInversion();
  page.m_portMapping = grabber.GetPortMapping();
  page.m_imageSequenceInData = grabber.GetImageSequenceInData();
  // The minor number is compared in thousandths, so 1.10 reads as 1.010 and passes this test for
  // 1.7, while 1.6 does not.
  page.m_gpioTriggerAvailable = CompareFirmwareVersion(major, minor, 1, 7) >= 0;
  page.m_retriggerAvailable = CompareFirmwareVersion(major, minor, 3, 2) >= 0;
  // The cap keeps the slot index within MAX_CHANNELS when the device has more channels; those
  // beyond it are neither shown nor written.
  page.m_channelCount = std::min<uint32_t>(grabber.GetDevice().GetChannelCount(), QvGrabberPage::MAX_CHANNELS);
  for (uint32_t i = 0; i < page.m_channelCount; ++i) {
    const QvChannel channel(static_cast<unsigned short>(i), "");
    QvGrabberPage::ChannelSlot& slot = page.Slot(i);
    slot.forceSingleShot = grabber.GetForceSingleShot(channel);
    slot.framesToSkip = grabber.GetFrameSkip(channel);
    // A feature the firmware lacks is shown as off without asking the grabber.
    slot.gpioTriggerable = page.m_gpioTriggerAvailable ? grabber.GetGPIOTrigger(channel) : false;
    slot.autoRetrigger = page.m_retriggerAvailable ? grabber.GetAutoInternalRetrigger(channel) : false;
    slot.pipeCount = static_cast<int32_t>(grabber.GetPipeCount(channel));
  }
}

QvImagePage::Quantity Quantity(uint16_t value, uint16_t minimum, uint16_t maximum) {
  return QvImagePage::Quantity{value, minimum, maximum};
}

}  // namespace

// Adds the standard pages, then decides on the properties and free-form pages, runs the sheet
// modally through the registered entry and finally drops the pages. The page pointers kept in the
// camera and its side record are valid only while this runs; OnApply uses them to recognise a
// page.
uint32_t QvCameraInterface::ShowDialog(void* parent) {
  QvPropertySheet sheet("Configuration", parent, 0);
  sheet.m_dwFlags |= QvPropertySheet::PSH_USECALLBACK;
  sheet.m_pfnCallback = &QvCameraInterface::ConfigurationSheetCallback;
  AddPropertyPage(&sheet);

  // The camera properties page: not for a camera type whose pages come from
  // another library, nor for the types with a settings page of their own,
  // unless the parameters are the base class's.
  bool byRule = true;
  for (int i = 0; i < sheet.GetPageCount(); ++i) {
    if (sheet.GetPage(i)->IsFromOtherModule()) byRule = false;
  }
  if (HasOwnSettingsPage(*this)) byRule = false;
  // Stored before the sheet runs, because OnApply reads both fields. The page pointer starts as
  // null, so that no page is recognised as the properties page unless one is made below.
  UpdateSide([&](CameraSideRecord& side) {
    side.propertiesPageByRule = byRule;
    side.propertiesPage = nullptr;
  });
  // With the auto implementation the page is added even when the rule says no. The stored flag
  // then stays false, and OnApply leaves the writing of that page out.
  if (byRule || GetAutoParameterImplementation()) {
    auto* page = new QvCameraPropertiesPage(this);
    sheet.AddPage(page);
    UpdateSide([&](CameraSideRecord& side) { side.propertiesPage = page; });
  }
  // The free-form page needs the camera's serial free form and is left out while the device's
  // system serial port is enabled.
  if (GetSerialFreeForm() && !GetGrabber().GetDevice().IsSystemSerialPortEnabled()) {
    sheet.AddPage(new QvCameraFreeFormPage(this));
  }

  // An index of -1 means that no page is remembered yet, so the image page is opened first.
  if (m_firstPageIndex == -1) m_firstPageIndex = sheet.GetPageIndex(static_cast<QvPropertyPage*>(m_imagePage));
  // The remembered index comes from an earlier sheet that may have had more pages; if it leads to
  // no page now, the first one is shown.
  sheet.SetActivePage(sheet.GetPage(m_firstPageIndex) != nullptr ? m_firstPageIndex : 0);

  uint32_t result = 0;
  // Without a registered entry nothing is run, the result stays 0 and the caller gets
  // QV_RESULT_ABORTED.
  if (RunSheetEntry run = CameraDialogRunSheet()) result = run(MakeCameraDialogContext(), sheet);
  // Only OK updates the remembered page; after a cancelled dialog the next one opens where this
  // one did.
  if (result == kIdOk) m_firstPageIndex = sheet.GetLastActivePage();

  sheet.DeletePages();
  // The pages are gone, and OnApply compares bare addresses: a pointer left here could match a
  // later page made at the same address and be cast to the wrong type.
  m_grabberPage = m_imagePage = m_rescalerPage = m_pulseGeneratorPage = m_lookUpTablePage = m_functionPage = nullptr;
  UpdateSide([](CameraSideRecord& side) {
    side.delayerPage = side.counterPage = side.debouncerPage = side.timestampPage = nullptr;
    side.propertiesPage = nullptr;
  });
  return result == kIdOk ? QV_RESULT_OK : QV_RESULT_ABORTED;
}

// The pointer must be a QvPropertySheet, since the cast cannot check it. Pages appear in the order
// they are added here, each only if the limits and the device call for it. A page that OnApply
// must write back is also remembered, in a member or in the side record. If a device read fails
// for the look-up table or function page, the method returns early: pages added so far stay and
// later ones are not made.
uint32_t QvCameraInterface::AddPropertyPage(void* sheetPointer) {
  auto* sheet = static_cast<QvPropertySheet*>(sheetPointer);
  if (sheet == nullptr) return QV_RESULT_INVALID_ARGUMENT;
  QvGrabber& grabber = GetGrabber();
  QvDevice& device = grabber.GetDevice();
  const QvCameraLimits& limits = GetLimits();
  // Gates the pages for inputs and outputs; the timestamp and trigger pages below do not depend on
  // it.
  const bool io = limits.mInputOutputPagesEnabled;

  if (limits.mGrabberPageEnabled) {
    auto* page = new QvGrabberPage(this);
    LoadGrabberPage(*page, grabber, GetVersionMajor(), GetVersionMinor());
    sheet->AddPage(page);
    m_grabberPage = page;
  }
  if (limits.mImagePageEnabled) {
    auto* page = new QvImagePage(this);
    page->m_undefinedWidth = grabber.GetUndefinedSizeX();
    page->m_undefinedHeight = grabber.GetUndefinedSizeY();
    uint16_t v = 0;
    GetSizeX(v);
    page->m_width = Quantity(v, limits.mMinSizeX, limits.mMaxSizeX);
    GetSizeY(v);
    page->m_height = Quantity(v, limits.mMinSizeY, limits.mMaxSizeY);
    GetOffsetX(v);
    page->m_offsetX = Quantity(v, limits.mMinOffsetX, limits.mMaxOffsetX);
    GetOffsetY(v);
    page->m_offsetY = Quantity(v, limits.mMinOffsetY, limits.mMaxOffsetY);
    GetBinningX(v);
    page->m_binningX = Quantity(v, limits.mMinBinningX, limits.mMaxBinningX);
    GetBinningY(v);
    page->m_binningY = Quantity(v, limits.mMinBinningY, limits.mMaxBinningY);
    GetDecimationX(v);
    page->m_decimationX = Quantity(v, limits.mMinDecimationX, limits.mMaxDecimationX);
    GetDecimationY(v);
    page->m_decimationY = Quantity(v, limits.mMinDecimationY, limits.mMaxDecimationY);
    GetDecimationBlockX(v);
    page->m_decimationBlockX = v;
    GetDecimationBlockY(v);
    page->m_decimationBlockY = v;
    ImageType type = IMAGE_TYPE_AREA_SCAN;
    GetImageType(type);
    page->m_lineScan = type == IMAGE_TYPE_LINE_SCAN;
    // The choice between line and area scan is open only if the camera supports both; with one of
    // them the page shows it as fixed.
    page->m_lineScanFixed = !(limits.mLineScanSupported && limits.mAreaScanSupported);
    for (const QvCameraLimits::PixelTypeInfo& info : limits.mPixelTypes) {
      page->AddPixelTypeChoice(info.mLabel, info.mPixelType, info.mTapQuantity);
    }
    page->m_fieldModeChoice = grabber.GetInterlacedFieldMode();
    uint32_t pixelType = 0;
    uint8_t taps = 0;
    GetPixelType(pixelType);
    GetTapQuantity(taps);
    // Comes after the choices were added, and takes the pixel type together with the tap count
    // because a choice is made of both.
    page->SelectPixelType(pixelType, taps);
    sheet->AddPage(page);
    m_imagePage = page;
  }
  if (io && device.GetRescalerCount() > 0) {
    auto* page = new QvRescalerPage(this);
    // Records are pushed in block order, so a record's position is the block number OnApply writes
    // it to.
    for (uint16_t i = 0; i < device.GetRescalerCount(); ++i) {
      RescalerRecord r;
      r.backupWindow = 1;
      // The device call wants a bool, while the record keeps the flag as a byte of 0 or 1.
      bool enabled = false;
      device.GetRescaler(i, r.granularity, r.multiplicator, r.divider, r.input, enabled, r.backupInput, r.backupWindow);
      r.backupEnabled = enabled;
      page->Records().push_back(r);
    }
    sheet->AddPage(page);
    m_rescalerPage = page;
  }
  if (io && device.GetDelayerCount() > 0) {
    auto* page = new QvDelayerPage(this);
    for (uint16_t i = 0; i < device.GetDelayerCount(); ++i) {
      DelayerRecord r;
      r.delay = 1;
      device.GetDelayer(i, r.delay, r.reference, r.input);
      page->Records().push_back(r);
    }
    sheet->AddPage(page);
    UpdateSide([&](CameraSideRecord& side) { side.delayerPage = page; });
  }
  if (io && device.GetCounterCount() > 0) {
    auto* page = new QvCounterPage(this);
    for (uint16_t i = 0; i < device.GetCounterCount(); ++i) {
      CounterRecord r;
      device.GetCounter(i, r.upEvent, r.downEvent, r.clearEvent, r.clearInput);
      device.GetCounterCompareValue(i, r.compareValue);
      page->Records().push_back(r);
    }
    sheet->AddPage(page);
    UpdateSide([&](CameraSideRecord& side) { side.counterPage = page; });
  }
  if (io && device.SupportsDebouncing()) {
    auto* page = new QvDebouncerPage(this);
    uint16_t d[4] = {0, 0, 0, 0};
    device.GetDebouncing(d[0], d[1], d[2], d[3]);
    for (int i = 0; i < 4; ++i) page->m_values[i] = d[i];
    sheet->AddPage(page);
    UpdateSide([&](CameraSideRecord& side) { side.debouncerPage = page; });
  }
  if (device.SupportsTimestampCounter()) {
    auto* page = new QvTimestampPage(this);
    // The device fills bytes, while the page's values are cast back to bytes in OnApply, so the
    // reading goes through these locals.
    uint8_t granularity = 0, setMode = 0, setInput = 0, clearMode = 0, clearInput = 0, counterSelect = 0;
    device.GetTimestampCounter(granularity, setMode, setInput, clearMode, clearInput, counterSelect);
    page->m_granularity = granularity;
    page->m_setMode = setMode;
    page->m_setInput = setInput;
    page->m_clearMode = clearMode;
    page->m_clearInput = clearInput;
    page->m_counterSelect = counterSelect;
    sheet->AddPage(page);
    UpdateSide([&](CameraSideRecord& side) { side.timestampPage = page; });
  }
  // Needs both the setting and a device that supports the triggers. The page is not remembered, so
  // OnApply writes nothing for it.
  if (ShowTriggerPage() != 0 && device.SupportsTimestampTriggers()) {
    sheet->AddPage(new QvTimestampTriggersPage(this));
  }
  if (io) {
    auto* page = new QvGPIOLookUp(this);
    uint8_t s[8] = {};
    const uint32_t result = device.GetGPIOConfiguration(s[0], s[1], s[2], s[3], s[4], s[5], s[6], s[7]);
    if (result != 0) {
      // The sheet does not have the page yet, so it must be deleted here. The device's error
      // becomes the camera's and ends the method.
      delete page;
      return SetErrorInfo(device);
    }
    for (int i = 0; i < 8; ++i) page->m_deviceSource[i] = s[i];
    // The program text comes from the camera's own copy, which OnApply renews after a successful
    // write; only the eight sources are read from the device.
    page->m_program = m_lookUpTable;
    page->m_moduleId = GetModuleID();
    page->m_subModuleId = GetSubModuleID();
    page->m_versionMajor = GetVersionMajor();
    page->m_versionMinor = GetVersionMinor();
    sheet->AddPage(page);
    m_lookUpTablePage = page;
  }
  if (io && device.SupportsGPIOFunctionSelect()) {
    auto* page = new QvGPIOFunctionPage(this);
    // These point into the page's own arrays, so the device call below fills the page directly:
    // twelve pin functions and four line functions.
    uint8_t* p = page->m_pinFunctions;
    uint8_t* l = page->m_lineFunctions;
    const uint32_t result = device.GetGPIOFunction(p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8], p[9], p[10],
                                                   p[11], l[0], l[1], l[2], l[3]);
    if (result != 0) {
      delete page;
      return SetErrorInfo(device);
    }
    sheet->AddPage(page);
    m_functionPage = page;
  }
  // A multicast slave gets no control page, in line with OnApply, which writes no input or output
  // settings for a slave.
  if (limits.mInputOutputPagesEnabled && !grabber.IsMulticastSlave()) {
    sheet->AddPage(new QvGPIOControlPage(this));
  }
  if (io && device.GetPulseGeneratorCount() > 0) {
    auto* page = new QvPulseGeneratorPage(this);
    for (uint16_t i = 0; i < device.GetPulseGeneratorCount(); ++i) {
      PulseGeneratorRecord r;
      bool periodic = false;
      if (device.GetPulseGenerator(i, r.delay, r.width, r.granularity, periodic, r.triggerMode) == 0) {
        r.periodic = periodic;
      } else {
        // The whole record is replaced, so nothing of a failed read remains: delay 1024, width
        // 4096, granularity 0, not periodic, trigger mode 0.
        r = PulseGeneratorRecord{1024, 4096, 0, 0, 0};
      }
      page->Records().push_back(r);
    }
    sheet->AddPage(page);
    m_pulseGeneratorPage = page;
  }
  return QV_RESULT_OK;
}

// Finds out which page was applied by comparing its address with the remembered ones, then casts
// and writes it. The pages for inputs, outputs and timestamps write nothing for a multicast slave
// and still report success. The grabber, image and properties pages have no such test.
uint32_t QvCameraInterface::OnApply(void* pagePointer) {
  // Must come first: pages that were not made are remembered as null, so a null argument would
  // match one of them and be used as a page.
  if (pagePointer == nullptr) return QV_RESULT_OK;
  QvGrabber& grabber = GetGrabber();
  QvDevice& device = grabber.GetDevice();
  const CameraSideRecord side = Side();
  // Zero passes through; for any other result the device's error is taken over as the camera's.
  auto failed = [&](uint32_t result) { return result != 0 ? SetErrorInfo(device) : 0u; };

  if (pagePointer == m_pulseGeneratorPage) {
    if (grabber.IsMulticastSlave()) return QV_RESULT_OK;
    auto* page = static_cast<QvPulseGeneratorPage*>(pagePointer);
    const auto& records = page->Records();
    // The loop stops at the first block that fails. Blocks before it are already written and keep
    // their new values; the other block pages below work the same way.
    for (size_t i = 0; i < records.size(); ++i) {
      const PulseGeneratorRecord& r = records[i];
      if (device.SetPulseGenerator(static_cast<uint16_t>(i), r.delay, r.width, r.granularity, r.periodic != 0,
                                   r.triggerMode) != 0) {
        return SetErrorInfo(device);
      }
    }
    return QV_RESULT_OK;
  }
  if (pagePointer == m_rescalerPage) {
    if (grabber.IsMulticastSlave()) return QV_RESULT_OK;
    const auto& records = static_cast<QvRescalerPage*>(pagePointer)->Records();
    for (size_t i = 0; i < records.size(); ++i) {
      const RescalerRecord& r = records[i];
      if (device.SetRescaler(static_cast<uint16_t>(i), r.granularity, r.multiplicator, r.divider, r.input,
                             r.backupEnabled != 0, r.backupInput, r.backupWindow) != 0) {
        return SetErrorInfo(device);
      }
    }
    return QV_RESULT_OK;
  }
  if (pagePointer == side.delayerPage) {
    if (grabber.IsMulticastSlave()) return QV_RESULT_OK;
    const auto& records = static_cast<QvDelayerPage*>(pagePointer)->Records();
    for (size_t i = 0; i < records.size(); ++i) {
      const DelayerRecord& r = records[i];
      if (device.SetDelayer(static_cast<uint16_t>(i), r.delay, r.reference, r.input) != 0) {
        return SetErrorInfo(device);
      }
    }
    return QV_RESULT_OK;
  }
  if (pagePointer == side.counterPage) {
    if (grabber.IsMulticastSlave()) return QV_RESULT_OK;
    const auto& records = static_cast<QvCounterPage*>(pagePointer)->Records();
    for (size_t i = 0; i < records.size(); ++i) {
      const CounterRecord& r = records[i];
      const auto index = static_cast<uint16_t>(i);
      // The compare value is written only if the counter itself was accepted, because || stops at
      // the first failure.
      if (device.SetCounter(index, r.upEvent, r.downEvent, r.clearEvent, r.clearInput) != 0 ||
          device.SetCounterCompareValue(index, r.compareValue) != 0) {
        return SetErrorInfo(device);
      }
    }
    return QV_RESULT_OK;
  }
  if (pagePointer == side.debouncerPage) {
    if (grabber.IsMulticastSlave()) return QV_RESULT_OK;
    const uint32_t* d = static_cast<QvDebouncerPage*>(pagePointer)->m_values;
    // The page keeps the four values in 32 bits and the device takes 16, hence the casts.
    return failed(device.SetDebouncing(static_cast<uint16_t>(d[0]), static_cast<uint16_t>(d[1]),
                                       static_cast<uint16_t>(d[2]), static_cast<uint16_t>(d[3])));
  }
  if (pagePointer == side.timestampPage) {
    if (grabber.IsMulticastSlave()) return QV_RESULT_OK;
    auto* page = static_cast<QvTimestampPage*>(pagePointer);
    const bool broadcast = page->m_broadcast != 0;
    // The set value goes out before the counter's configuration, both with the same broadcast
    // choice; if it fails, the configuration is not sent.
    if (device.SetTimestampCounterSetValue(page->m_setValue, broadcast) != 0) return SetErrorInfo(device);
    return failed(device.SetTimestampCounter(
        static_cast<uint8_t>(page->m_granularity), static_cast<uint8_t>(page->m_setMode),
        static_cast<uint8_t>(page->m_setInput), static_cast<uint8_t>(page->m_clearMode),
        static_cast<uint8_t>(page->m_clearInput), static_cast<uint8_t>(page->m_counterSelect), broadcast));
  }
  if (pagePointer == m_lookUpTablePage) {
    if (grabber.IsMulticastSlave()) return QV_RESULT_OK;
    auto* page = static_cast<QvGPIOLookUp*>(pagePointer);
    uint8_t s[8];
    for (int i = 0; i < 8; ++i) s[i] = static_cast<uint8_t>(page->m_selected[i]);
    // The sources are written before the program, and a failure there leaves the program unsent.
    if (device.SetGPIOConfiguration(s[0], s[1], s[2], s[3], s[4], s[5], s[6], s[7]) != 0 ||
        device.SetGPIOLookUpTable(page->m_program.c_str()) != 0) {
      return SetErrorInfo(device);
    }
    // Reached only when the device took both, so a refused program never replaces the text the
    // next dialog starts from.
    m_lookUpTable = page->m_program;
    return QV_RESULT_OK;
  }
  if (pagePointer == m_functionPage) {
    if (grabber.IsMulticastSlave()) return QV_RESULT_OK;
    auto* page = static_cast<QvGPIOFunctionPage*>(pagePointer);
    const uint8_t* p = page->m_pinFunctions;
    const uint8_t* l = page->m_lineFunctions;
    return failed(device.SetGPIOFunction(p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8], p[9], p[10], p[11], l[0],
                                         l[1], l[2], l[3]));
  }
  if (pagePointer == m_grabberPage) {
    auto* page = static_cast<QvGrabberPage*>(pagePointer);
    grabber.SetImageGenerator(page->m_testPattern != 0);
    grabber.SetWaterLevel(static_cast<uint8_t>(page->m_waterLevel));
    grabber.SetPixelShifting(static_cast<uint8_t>(page->m_pixelShifting * 2));
    grabber.SetPixelInversion(page->m_invertPixelData != 0);
    grabber.SetPortMapping(static_cast<uint8_t>(page->m_portMapping));
    grabber.SetImageSequenceInData(page->m_imageSequenceInData != 0);
    // The same cap as in LoadGrabberPage, so that only slots filled there are written back.
    const uint32_t channels = std::min<uint32_t>(device.GetChannelCount(), QvGrabberPage::MAX_CHANNELS);
    for (uint32_t i = 0; i < channels; ++i) {
      const QvChannel channel(static_cast<unsigned short>(i), "");
      const QvGrabberPage::ChannelSlot& slot = page->Slot(i);
      grabber.SetForceSingleShot(slot.forceSingleShot != 0, channel);
      grabber.SetFrameSkip(static_cast<uint16_t>(slot.framesToSkip), channel);
      grabber.SetGPIOTrigger(slot.gpioTriggerable != 0, channel);
      grabber.SetAutoInternalRetrigger(slot.autoRetrigger != 0, channel);
      grabber.SetPipeCount(static_cast<QvGrabber::PipeCount>(slot.pipeCount), channel);
    }
    return QV_RESULT_OK;
  }
  if (pagePointer == m_imagePage) {
    auto* page = static_cast<QvImagePage*>(pagePointer);
    uint32_t result = 0;
    // Keeps the first nonzero result and returns false from then on, which stops the && chain
    // below. If SetSizeY fails, its code is returned, the offsets and all later settings are not
    // tried, and the width stays as already set.
    auto step = [&](uint32_t r) {
      if (result == 0) result = r;
      return result == 0;
    };
    auto u16 = [](uint32_t value) { return static_cast<uint16_t>(value); };
    // The operands run strictly from left to right: the undefined-size flags come before the
    // sizes, and the tap count comes after the pixel type.
    step(grabber.SetUndefinedSizeX(page->m_undefinedWidth != 0)) &&
        step(grabber.SetUndefinedSizeY(page->m_undefinedHeight != 0)) && step(SetSizeX(u16(page->m_width.value))) &&
        step(SetSizeY(u16(page->m_height.value))) && step(SetOffsetX(u16(page->m_offsetX.value))) &&
        step(SetOffsetY(u16(page->m_offsetY.value))) && step(SetBinningX(u16(page->m_binningX.value))) &&
        step(SetBinningY(u16(page->m_binningY.value))) && step(SetDecimationX(u16(page->m_decimationX.value))) &&
        step(SetDecimationY(u16(page->m_decimationY.value))) &&
        step(SetDecimationBlockX(u16(page->m_decimationBlockX))) &&
        step(SetDecimationBlockY(u16(page->m_decimationBlockY))) &&
        step(grabber.SetInterlacedFieldMode(static_cast<uint8_t>(page->m_fieldModeChoice))) &&
        step(SetImageType(page->m_lineScan ? IMAGE_TYPE_LINE_SCAN : IMAGE_TYPE_AREA_SCAN)) &&
        step(SetPixelType(page->GetSelectedPixelType())) && step(SetTapQuantity(page->GetSelectedTapCount()));
    return result;
  }
  if (pagePointer == side.propertiesPage) {
    // The page was added only because of the auto implementation, so there is nothing to update
    // here.
    if (!side.propertiesPageByRule) return QV_RESULT_OK;
    QvPropertySheet* sheet = static_cast<QvPropertyPage*>(pagePointer)->GetSheet();
    // When OK caused the apply, the update is left out; only an apply that does not come from OK
    // goes on to InternalUpdate.
    if (sheet != nullptr && sheet->IsApplyByOK()) return QV_RESULT_OK;
    return InternalUpdate(false);
  }
  // Pages that are not remembered, such as the trigger, control and free-form pages, end here with
  // success and nothing written.
  return QV_RESULT_OK;
}
