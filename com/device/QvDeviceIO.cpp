// The device's I/O and timing blocks: the GPIO look-up table, pulse
// generators, input assignments, debouncers, GPIO bits and function select;
// rescalers, delayers, counters, the timestamp counter and its trigger FIFO.
// Each operation checks its arguments, then writes or reads its register
// words through WriteRegister and ReadRegisters, which check the link state,
// refuse writes on a multicast slave and fall back on a failed transaction.
// Nothing is cached on the host: every getter reads the device.

#include <cstdio>

#include "CommandHeader.h"
#include "IoRegisters.h"
#include "QvDevice.h"
#include "QvPulseGeneratorParser.h"

using namespace IoRegisters;

namespace {

// The getters are const as the class declares them, but reading a register
// may store an error or move the link state, which the record and the state
// allow on a const device.
QvDevice& Writable(const QvDevice& device) { return const_cast<QvDevice&>(device); }

// Reads a single register word. A result other than 0 is an error code, and callers then leave
// without decoding the word.
uint32_t ReadOne(QvDevice& device, uint32_t address, uint32_t& value) {
  return device.ReadRegisters(address, &value, 1, 0);
}

// Bounds the index into the REG_PULSE_TIMING and REG_PULSE_CONTROL tables, independently of the
// count the device claims.
constexpr uint32_t kPulseGeneratorRegisters = 4;

}  // namespace

// ---- look-up table ----

uint32_t QvDevice::SetGPIOLookUpTable(const char* aProgram) {
  // The whole program is parsed before the first write, so a program with an error leaves the
  // device's table as it was.
  QvPulseGeneratorParser parser;
  if (IsMulticastSlave()) return RefuseOnSlave(__LINE__);
  const uint32_t parsed = parser.Parse(aProgram);
  // The parser's own code is returned as the result, not a general argument error.
  if (parsed != 0) return Fail("Error parsing GPIO Look-up table program", parsed, __LINE__);
  const uint32_t* map = parser.GetSignalMap();
  // Each entry goes to the same register, and the word itself carries the entry's index. The cast
  // to 8 bits holds as long as ENTRY_COUNT is at most 256. If the write of entry 5 fails, entries
  // 0 to 4 are already new and the rest are still old.
  for (uint32_t index = 0; index < QvPulseGeneratorParser::ENTRY_COUNT; ++index) {
    const uint32_t result = WriteRegister(REG_GPIO_LUT, LutEntryWord(static_cast<uint8_t>(index), map[index]), 0);
    if (result != 0) return result;  // the entries behind it are not sent
  }
  return 0;
}

// ---- pulse generators ----

uint32_t QvDevice::SetPulseGenerator(uint16_t aIndex, uint16_t aDelay, uint16_t aWidth, uint8_t aGranularity,
                                     bool aPeriodic, uint8_t aTriggerMode) {
  if (IsMulticastSlave()) return RefuseOnSlave(__LINE__);
  // There are registers for four generators, whatever count a device reports.
  if (aIndex >= GetPulseGeneratorCount() || aIndex >= kPulseGeneratorRegisters) {
    return Fail("Invalid Pulse Generator index", QV_RESULT_INVALID_ARGUMENT, __LINE__);
  }
  if (aTriggerMode > 4) {
    return Fail("Invalid trigger mode, must be between 0 and 4", QV_RESULT_INVALID_ARGUMENT, __LINE__);
  }
  // The two registers are written separately. If this write fails, the control word is untouched;
  // if the next one fails, the generator has the new timing with its old control word.
  const uint32_t result = WriteRegister(REG_PULSE_TIMING[aIndex], PulseTiming(aDelay, aWidth), 0);
  if (result != 0) return result;
  return WriteRegister(REG_PULSE_CONTROL[aIndex], PulseControl(aGranularity, aPeriodic, aTriggerMode), 0);
}

uint32_t QvDevice::SetPulseGenerator(uint16_t aIndex, uint16_t aDelay, uint16_t aWidth, uint8_t aGranularity,
                                     bool aPeriodic, bool aTriggered) {
  // True becomes trigger mode 1 and false mode 0. Modes 2 to 4 can be set through the other
  // overload alone.
  return SetPulseGenerator(aIndex, aDelay, aWidth, aGranularity, aPeriodic, static_cast<uint8_t>(aTriggered ? 1 : 0));
}

// Both words are read before an output is assigned, so the caller's variables keep their values
// when either read fails. Unlike the setter, it makes no multicast slave check of its own.
uint32_t QvDevice::GetPulseGenerator(uint16_t aIndex, uint16_t& aDelay, uint16_t& aWidth, uint8_t& aGranularity,
                                     bool& aPeriodic, uint8_t& aTriggerMode) {
  if (aIndex >= GetPulseGeneratorCount() || aIndex >= kPulseGeneratorRegisters) {
    return Fail("Invalid Pulse Generator index", QV_RESULT_INVALID_ARGUMENT, __LINE__);
  }
  uint32_t timing = 0;
  uint32_t control = 0;
  uint32_t result = ReadOne(*this, REG_PULSE_TIMING[aIndex], timing);
  if (result != 0) return result;
  result = ReadOne(*this, REG_PULSE_CONTROL[aIndex], control);
  if (result != 0) return result;
  // The delay is the low half and the width the high half: 0x00640032 gives a delay of 50 and a
  // width of 100.
  aDelay = static_cast<uint16_t>(timing);
  aWidth = static_cast<uint16_t>(timing >> 16);
  aGranularity = static_cast<uint8_t>(control);
  // The shift binds tighter than the mask, so this tests bit 16. Bits 18 to 20 hold the trigger
  // mode: control word 0x00050004 reads as granularity 4, periodic, mode 1.
  aPeriodic = (control >> 16 & 1) != 0;
  aTriggerMode = static_cast<uint8_t>(control >> 18 & 7);
  return 0;
}

uint32_t QvDevice::GetPulseGenerator(uint16_t aIndex, uint16_t& aDelay, uint16_t& aWidth, uint8_t& aGranularity,
                                     bool& aPeriodic, bool& aTriggered) {
  uint8_t mode = 0;
  const uint32_t result = GetPulseGenerator(aIndex, aDelay, aWidth, aGranularity, aPeriodic, mode);
  if (result != 0) return result;
  // Modes 2 to 4 also read as false here, so a caller who must tell them from mode 0 needs the
  // overload with the numeric mode.
  aTriggered = mode == 1;
  return 0;
}

// ---- look-up-table input assignments ----

uint32_t QvDevice::SetGPIOConfiguration(uint8_t a0, uint8_t a1, uint8_t a2, uint8_t a3, uint8_t a4, uint8_t a5,
                                        uint8_t a6, uint8_t a7) {
  if (IsMulticastSlave()) return RefuseOnSlave(__LINE__);
  const uint8_t assignments[8] = {a0, a1, a2, a3, a4, a5, a6, a7};
  // Eight assignments share one 32-bit word, which leaves four bits for each and hence the limit
  // of 15. All are checked before the write, so one bad value changes nothing.
  for (uint8_t value : assignments) {
    if (value >= 16) return Fail("Invalid GPIO assignment configuration", QV_RESULT_INVALID_ARGUMENT, __LINE__);
  }
  return WriteRegister(REG_GPIO_CONFIG, GpioConfig(assignments), 0);
}

uint32_t QvDevice::GetGPIOConfiguration(uint8_t& a0, uint8_t& a1, uint8_t& a2, uint8_t& a3, uint8_t& a4, uint8_t& a5,
                                        uint8_t& a6, uint8_t& a7) {
  uint32_t word = 0;
  const uint32_t result = ReadOne(*this, REG_GPIO_CONFIG, word);
  if (result != 0) return result;
  // The order of the pointers ties each field number to its argument: field 0 goes to a0 and field
  // 7 to a7.
  uint8_t* outputs[8] = {&a0, &a1, &a2, &a3, &a4, &a5, &a6, &a7};
  for (uint32_t n = 0; n < 8; ++n) *outputs[n] = GpioConfigAssignment(word, n);
  return 0;
}

// ---- debouncers ----

bool QvDevice::SupportsDebouncing() const { return GetCapabilities().hasDebouncing; }

// Writes the register of the first two debouncers and leaves the other two as they are.
uint32_t QvDevice::SetDebouncing(uint16_t a0, uint16_t a1) {
  if (IsMulticastSlave()) return RefuseOnSlave(__LINE__);
  if (!SupportsDebouncing()) return Fail("Device does not support debouncing", QV_RESULT_INVALID_ARGUMENT, __LINE__);
  return WriteRegister(REG_DEBOUNCE_0_1, DebounceWord(a0, a1), 0);
}

uint32_t QvDevice::SetDebouncing(uint16_t a0, uint16_t a1, uint16_t a2, uint16_t a3) {
  if (IsMulticastSlave()) return RefuseOnSlave(__LINE__);
  if (!SupportsDebouncing()) return Fail("Device does not support debouncing", QV_RESULT_INVALID_ARGUMENT, __LINE__);
  // The first pair goes through the two-value overload, which repeats the checks. If the second
  // write fails, the first pair is already in force.
  const uint32_t result = SetDebouncing(a0, a1);
  if (result != 0) return result;
  return WriteRegister(REG_DEBOUNCE_2_3, DebounceWord(a2, a3), 0);
}

uint32_t QvDevice::GetDebouncing(uint16_t& a0, uint16_t& a1) const {
  // The method is const, but Fail and the register read are not, so both go through this reference
  // to the same object.
  QvDevice& self = Writable(*this);
  if (IsMulticastSlave()) return self.RefuseOnSlave(__LINE__);
  if (!SupportsDebouncing()) {
    return self.Fail("Device does not support debouncing", QV_RESULT_INVALID_ARGUMENT, __LINE__);
  }
  uint32_t word = 0;
  const uint32_t result = ReadOne(self, REG_DEBOUNCE_0_1, word);
  if (result != 0) return result;
  // The first value is the low half and the second the high half: 0x00200010 gives a0 = 16 and a1
  // = 32.
  a0 = static_cast<uint16_t>(word);
  a1 = static_cast<uint16_t>(word >> 16);
  return 0;
}

uint32_t QvDevice::GetDebouncing(uint16_t& a0, uint16_t& a1, uint16_t& a2, uint16_t& a3) const {
  QvDevice& self = Writable(*this);
  if (IsMulticastSlave()) return self.RefuseOnSlave(__LINE__);
  if (!SupportsDebouncing()) {
    return self.Fail("Device does not support debouncing", QV_RESULT_INVALID_ARGUMENT, __LINE__);
  }
  // a0 and a1 are filled in by this call. If the read of the second pair then fails, they hold
  // fresh values while a2 and a3 are unchanged.
  uint32_t result = GetDebouncing(a0, a1);
  if (result != 0) return result;
  uint32_t word = 0;
  result = ReadOne(self, REG_DEBOUNCE_2_3, word);
  if (result != 0) return result;
  a2 = static_cast<uint16_t>(word);
  a3 = static_cast<uint16_t>(word >> 16);
  return 0;
}

// ---- GPIO bits ----

uint32_t QvDevice::WriteGPIO(uint16_t aHigh, uint16_t aLow) { return WriteGPIO(aHigh, aLow, false); }

// With aBroadcast set, the request carries the broadcast flag; the shorter overload passes false
// and so writes without it.
uint32_t QvDevice::WriteGPIO(uint16_t aHigh, uint16_t aLow, bool aBroadcast) {
  if (IsMulticastSlave()) return RefuseOnSlave(__LINE__);
  return WriteRegister(REG_GPIO, GpioWord(aHigh, aLow), aBroadcast ? REQ_FLAG_BROADCAST : 0);
}

// The upper half of the word is aHigh and the lower half aLow: 0x000F0003 gives 15 and 3. A failed
// read leaves both outputs alone.
uint32_t QvDevice::ReadGPIO(uint16_t& aHigh, uint16_t& aLow) {
  uint32_t word = 0;
  const uint32_t result = ReadOne(*this, REG_GPIO, word);
  if (result != 0) return result;
  aHigh = static_cast<uint16_t>(word >> 16);
  aLow = static_cast<uint16_t>(word);
  return 0;
}

// ---- GPIO function select ----

bool QvDevice::SupportsGPIOFunctionSelect() const { return GetCapabilities().hasGpioFunctionSelect; }

uint32_t QvDevice::SetGPIOFunction(uint8_t a0, uint8_t a1, uint8_t a2, uint8_t a3, uint8_t a4, uint8_t a5, uint8_t a6,
                                   uint8_t a7, uint8_t a8, uint8_t a9, uint8_t a10, uint8_t a11, uint8_t a12,
                                   uint8_t a13, uint8_t a14, uint8_t a15) {
  // The capability is checked ahead of the slave check, so a slave without the feature reports
  // that it is not supported.
  if (!SupportsGPIOFunctionSelect()) {
    return Fail("Device does not support this function", QV_RESULT_NOT_SUPPORTED, __LINE__);
  }
  if (IsMulticastSlave()) return RefuseOnSlave(__LINE__);
  const uint8_t selectors[16] = {a0, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15};
  // Sixteen selectors share one 32-bit word, two bits each, so 3 is the highest value. One bad
  // selector stops the call before anything is written.
  for (uint8_t value : selectors) {
    if (value >= 4) return Fail("Invalid GPIO function select", QV_RESULT_INVALID_ARGUMENT, __LINE__);
  }
  return WriteRegister(REG_GPIO_FUNCTION, GpioFunction(selectors), 0);
}

// The register is written as a whole, so selectors 4 to 15 are set to 0 and do not keep their
// values. To preserve them, read all sixteen first and use the long overload.
uint32_t QvDevice::SetGPIOFunction(uint8_t a0, uint8_t a1, uint8_t a2, uint8_t a3) {
  return SetGPIOFunction(a0, a1, a2, a3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
}

uint32_t QvDevice::GetGPIOFunction(uint8_t& a0, uint8_t& a1, uint8_t& a2, uint8_t& a3, uint8_t& a4, uint8_t& a5,
                                   uint8_t& a6, uint8_t& a7, uint8_t& a8, uint8_t& a9, uint8_t& a10, uint8_t& a11,
                                   uint8_t& a12, uint8_t& a13, uint8_t& a14, uint8_t& a15) const {
  QvDevice& self = Writable(*this);
  if (!SupportsGPIOFunctionSelect()) {
    return self.Fail("Device does not support this function", QV_RESULT_NOT_SUPPORTED, __LINE__);
  }
  if (IsMulticastSlave()) return self.RefuseOnSlave(__LINE__);
  uint32_t word = 0;
  const uint32_t result = ReadOne(self, REG_GPIO_FUNCTION, word);
  if (result != 0) return result;
  uint8_t* outputs[16] = {&a0, &a1, &a2, &a3, &a4, &a5, &a6, &a7, &a8, &a9, &a10, &a11, &a12, &a13, &a14, &a15};
  // Selector n goes to the output with the same number, which makes this the counterpart of the
  // sixteen-value setter.
  for (uint32_t n = 0; n < 16; ++n) *outputs[n] = GpioFunctionSelector(word, n);
  return 0;
}

uint32_t QvDevice::GetGPIOFunction(uint8_t& a0, uint8_t& a1, uint8_t& a2, uint8_t& a3) {
  // Takes the twelve selectors that the caller did not ask for. They are discarded, so the array
  // needs no initial values.
  uint8_t rest[12];
  return GetGPIOFunction(a0, a1, a2, a3, rest[0], rest[1], rest[2], rest[3], rest[4], rest[5], rest[6], rest[7],
                         rest[8], rest[9], rest[10], rest[11]);
}

// ---- rescalers ----

unsigned short QvDevice::GetRescalerCount() const { return GetCapabilities().rescalerCount; }

uint32_t QvDevice::GetRescalerSize() const {
  // Count and size kind come from one copy of the record, so they belong together. Without
  // rescalers the size is 0, which leaves no valid divider.
  const DeviceCapabilityRecord capabilities = GetCapabilities();
  return capabilities.rescalerCount == 0 ? 0 : RescalerSize(capabilities.rescalerSizeKind);
}

// Every argument is checked before the first of the two writes, so a refused call leaves the
// device's registers unchanged.
uint32_t QvDevice::SetRescaler(uint16_t aIndex, uint8_t aGranularity, uint8_t aMultiplicator, uint16_t aDivider,
                               uint8_t aInput, bool aBackupEnabled, uint8_t aBackupInput, uint16_t aWindow) {
  if (IsMulticastSlave()) return RefuseOnSlave(__LINE__);
  if (aIndex >= GetRescalerCount()) return Fail("Invalid rescaler index", QV_RESULT_INVALID_ARGUMENT, __LINE__);
  if (aGranularity > 3) {
    return Fail("Invalid granularity value, must be between 0 and 3.", QV_RESULT_INVALID_ARGUMENT, __LINE__);
  }
  if (aMultiplicator > 2) {
    return Fail("Invalid rescaler multiplication factor value, must be between 0 and 2.", QV_RESULT_INVALID_ARGUMENT,
                __LINE__);
  }
  const uint32_t size = GetRescalerSize();
  // The upper limit depends on the device's rescaler size. The comparison is made in 32 bits, so a
  // size above 65535 simply lets each nonzero divider pass.
  if (aDivider == 0 || aDivider > size) {
    char message[128];
    // The casts to unsigned long match the %lu format, since uint32_t is a different type on some
    // platforms.
    std::snprintf(message, sizeof message, "Invalid rescaler divider value, must be between %lu and %lu.", 1ul,
                  static_cast<unsigned long>(size));
    return Fail(message, QV_RESULT_INVALID_ARGUMENT, __LINE__);
  }
  if (aInput > 8) {
    return Fail("Invalid rescaler input, must be between 0 and 8.", QV_RESULT_INVALID_ARGUMENT, __LINE__);
  }
  if (aBackupInput > 8) {
    return Fail("Invalid rescaler backup input, must be between 0 and 8.", QV_RESULT_INVALID_ARGUMENT, __LINE__);
  }
  // The backup word goes first. If it fails, the setup word is not sent; if the setup write fails,
  // the new backup settings are already in place.
  const uint32_t result = WriteRegister(REG_RESCALER_BACKUP, RescalerBackup(aWindow, aBackupInput, aBackupEnabled), 0);
  if (result != 0) return result;
  return WriteRegister(REG_RESCALER_SETUP, RescalerSetup(aDivider, aMultiplicator, aGranularity, aInput), 0);
}

uint32_t QvDevice::GetRescaler(uint16_t aIndex, uint8_t& aGranularity, uint8_t& aMultiplicator, uint16_t& aDivider,
                               uint8_t& aInput, bool& aBackupEnabled, uint8_t& aBackupInput, uint16_t& aWindow) const {
  QvDevice& self = Writable(*this);
  if (IsMulticastSlave()) return self.RefuseOnSlave(__LINE__);
  if (aIndex >= GetRescalerCount()) return self.Fail("Invalid rescaler index", QV_RESULT_INVALID_ARGUMENT, __LINE__);
  uint32_t word = 0;
  uint32_t result = ReadOne(self, REG_RESCALER_SETUP, word);
  if (result != 0) return result;
  // Granularity is in bits 5 and 6, the multiplicator in bits 8 and 9 and the divider in the upper
  // half: 0x00100140 gives granularity 2, multiplicator 1 and divider 16.
  aGranularity = static_cast<uint8_t>(word >> 5 & 3);
  aMultiplicator = static_cast<uint8_t>(word >> 8 & 3);
  aInput = static_cast<uint8_t>(word & 7);
  aDivider = static_cast<uint16_t>(word >> 16);
  // A register value of 0 is reported as 1, because SetRescaler refuses a divider of 0 and the
  // result could not be passed back to it.
  if (aDivider == 0) aDivider = 1;
  // The outputs from the setup word are already assigned at this point, so a failure of this read
  // leaves the caller with half of the settings.
  result = ReadOne(self, REG_RESCALER_BACKUP, word);
  if (result != 0) return result;
  aBackupEnabled = (word & 1) != 0;
  aBackupInput = static_cast<uint8_t>(word >> 4 & 3);
  aWindow = static_cast<uint16_t>(word >> 16 & 0xFFF);
  return 0;
}

// Reads the setup word and then the measured period, and leaves the arithmetic to
// RescalerInputFrequency. The two reads are separate transactions, so the settings should not
// change between them.
uint32_t QvDevice::GetRescalerInputFrequency(uint16_t aIndex, double& aFrequency) const {
  QvDevice& self = Writable(*this);
  if (IsMulticastSlave()) return self.RefuseOnSlave(__LINE__);
  if (aIndex >= GetRescalerCount()) return self.Fail("Invalid rescaler index", QV_RESULT_INVALID_ARGUMENT, __LINE__);
  uint32_t setup = 0;
  uint32_t count = 0;
  uint32_t result = ReadOne(self, REG_RESCALER_SETUP, setup);
  if (result != 0) return result;
  result = ReadOne(self, REG_RESCALER_PERIOD, count);
  if (result != 0) return result;
  const RescalerResult computed = RescalerInputFrequency(setup, count, GetRescalerSize(), aFrequency);
  // The helper has no device to record an error on, so its message and code are passed to Fail
  // here.
  if (computed.code != 0) return self.Fail(computed.message, computed.code, __LINE__);
  return 0;
}

// Works from the signal as it is now: it measures the input, picks a granularity for it, converts
// the target frequency to cycles and searches for the factor and divider that fit. It writes
// nothing to the device; the caller passes the results to SetRescaler.
uint32_t QvDevice::GetBestRescalerSettings(uint16_t aIndex, double aFrequency, uint8_t& aGranularity,
                                           uint8_t& aMultiplicator, uint16_t& aDivider) const {
  QvDevice& self = Writable(*this);
  if (IsMulticastSlave()) return self.RefuseOnSlave(__LINE__);
  if (aIndex >= GetRescalerCount()) return self.Fail("Invalid rescaler index", QV_RESULT_INVALID_ARGUMENT, __LINE__);
  uint32_t measured = 0;
  // The raw period is needed for the factor search below, while GetRescalerInputFrequency returns
  // just the computed frequency and reads the period again for itself.
  uint32_t result = ReadOne(self, REG_RESCALER_PERIOD, measured);
  if (result != 0) return result;
  double input = 0;
  result = GetRescalerInputFrequency(aIndex, input);
  if (result != 0) return result;

  // This output is assigned before the target is checked, so it may have changed even when the
  // call fails. Callers must look at the result code first.
  aGranularity = RescalerGranularityFor(input, GetCapabilities().rescalerSizeKind);

  const char* const kTooFar =
      "Could not compute rescaler settings, probably because target is two far from current frequency!";
  // Written as a negation so that NaN is refused along with zero and negative values, since a
  // comparison with NaN is false.
  if (!(aFrequency > 0)) {
    return self.Fail("Invalid rescaler target frequency, must be above 0 Hz.", QV_RESULT_NOT_FOUND, __LINE__);
  }
  uint32_t cycles = 0;
  // A target that cannot be expressed in cycles ends with the same message as one for which no
  // factor is found.
  if (!RescalerTargetCycles(aFrequency, cycles)) return self.Fail(kTooFar, QV_RESULT_NOT_FOUND, __LINE__);
  // A measured period of 0 (it changed between the two reads) leaves no
  // factor usable rather than dividing by zero.
  if (!RescalerBestFactor(cycles, aGranularity, measured, GetRescalerSize(), aMultiplicator, aDivider)) {
    return self.Fail(kTooFar, QV_RESULT_NOT_FOUND, __LINE__);
  }
  return 0;
}

// ---- delayers ----

unsigned short QvDevice::GetDelayerCount() const { return GetCapabilities().delayerCount; }

// A delay of 0 is refused, so 1 to 65535 remain. The reference has seven choices and the input
// eight, and both fit the three bits that GetDelayer reads back.
uint32_t QvDevice::SetDelayer(uint16_t aIndex, uint16_t aDelay, uint8_t aReference, uint8_t aInput) {
  if (IsMulticastSlave()) return RefuseOnSlave(__LINE__);
  if (aIndex >= GetDelayerCount()) return Fail("Invalid delayer index", QV_RESULT_INVALID_ARGUMENT, __LINE__);
  if (aDelay == 0) return Fail("Invalid delay, must be 1 or higher", QV_RESULT_INVALID_ARGUMENT, __LINE__);
  if (aReference > 6) return Fail("Invalid delayer reference, must be 0 to 6", QV_RESULT_INVALID_ARGUMENT, __LINE__);
  if (aInput > 7) return Fail("Invalid delayer input source, must be 0 to 7", QV_RESULT_INVALID_ARGUMENT, __LINE__);
  return WriteRegister(REG_DELAYER, DelayerWord(aDelay, aReference, aInput), 0);
}

uint32_t QvDevice::GetDelayer(uint16_t aIndex, uint16_t& aDelay, uint8_t& aReference, uint8_t& aInput) const {
  QvDevice& self = Writable(*this);
  if (IsMulticastSlave()) return self.RefuseOnSlave(__LINE__);
  if (aIndex >= GetDelayerCount()) return self.Fail("Invalid delayer index", QV_RESULT_INVALID_ARGUMENT, __LINE__);
  uint32_t word = 0;
  const uint32_t result = ReadOne(self, REG_DELAYER, word);
  if (result != 0) return result;
  // The delay is the upper half, the reference bits 4 to 6 and the input bits 0 to 2: 0x00C80053
  // gives a delay of 200, reference 5 and input 3.
  aDelay = static_cast<uint16_t>(word >> 16);
  aReference = static_cast<uint8_t>(word >> 4 & 7);
  aInput = static_cast<uint8_t>(word & 7);
  return 0;
}

// ---- counters ----

unsigned short QvDevice::GetCounterCount() const { return GetCapabilities().counterCount; }

// The three events share the range 0 to 5, and the clear input has its own range of 0 to 7. All
// four settings go out in a single word, so a change takes effect as a whole or not at all.
uint32_t QvDevice::SetCounter(uint16_t aIndex, uint8_t aUpEvent, uint8_t aDownEvent, uint8_t aClearEvent,
                              uint8_t aClearInput) {
  if (IsMulticastSlave()) return RefuseOnSlave(__LINE__);
  if (aIndex >= GetCounterCount()) return Fail("Invalid counter index", QV_RESULT_INVALID_ARGUMENT, __LINE__);
  if (aUpEvent > 5) {
    return Fail("Invalid counter up event, must be between 0 and 5.", QV_RESULT_INVALID_ARGUMENT, __LINE__);
  }
  if (aDownEvent > 5) {
    return Fail("Invalid counter down event, must be between 0 and 5.", QV_RESULT_INVALID_ARGUMENT, __LINE__);
  }
  if (aClearEvent > 5) {
    return Fail("Invalid counter clear event, must be between 0 and 5.", QV_RESULT_INVALID_ARGUMENT, __LINE__);
  }
  if (aClearInput > 7) {
    return Fail("Invalid counter clear event input, must be between 0 and 7.", QV_RESULT_INVALID_ARGUMENT, __LINE__);
  }
  return WriteRegister(REG_COUNTER_SETUP, CounterWord(aUpEvent, aDownEvent, aClearEvent, aClearInput), 0);
}

uint32_t QvDevice::GetCounter(uint16_t aIndex, uint8_t& aUpEvent, uint8_t& aDownEvent, uint8_t& aClearEvent,
                              uint8_t& aClearInput) const {
  QvDevice& self = Writable(*this);
  if (IsMulticastSlave()) return self.RefuseOnSlave(__LINE__);
  if (aIndex >= GetCounterCount()) return self.Fail("Invalid counter index", QV_RESULT_INVALID_ARGUMENT, __LINE__);
  uint32_t word = 0;
  const uint32_t result = ReadOne(self, REG_COUNTER_SETUP, word);
  if (result != 0) return result;
  // The fields start at bits 0, 4, 8 and 16, three bits each: 0x00030521 gives up event 1, down
  // event 2, clear event 5 and clear input 3.
  aUpEvent = static_cast<uint8_t>(word & 7);
  aDownEvent = static_cast<uint8_t>(word >> 4 & 7);
  aClearEvent = static_cast<uint8_t>(word >> 8 & 7);
  aClearInput = static_cast<uint8_t>(word >> 16 & 7);
  return 0;
}

// Any 32-bit value is a valid compare value, so the counter index is the one argument to check.
uint32_t QvDevice::SetCounterCompareValue(uint16_t aIndex, uint32_t aValue) {
  if (IsMulticastSlave()) return RefuseOnSlave(__LINE__);
  if (aIndex >= GetCounterCount()) return Fail("Invalid counter index", QV_RESULT_INVALID_ARGUMENT, __LINE__);
  return WriteRegister(REG_COUNTER_COMPARE, aValue, 0);
}

uint32_t QvDevice::GetCounterCompareValue(uint16_t aIndex, uint32_t& aValue) const {
  QvDevice& self = Writable(*this);
  if (IsMulticastSlave()) return self.RefuseOnSlave(__LINE__);
  if (aIndex >= GetCounterCount()) return self.Fail("Invalid counter index", QV_RESULT_INVALID_ARGUMENT, __LINE__);
  // The word is read straight into the caller's variable, without the local copy that GetCounter
  // uses, so aValue should be used only when the result is 0.
  return ReadOne(self, REG_COUNTER_COMPARE, aValue);
}

// Reads the count itself, not the compare value that SetCounterCompareValue writes.
uint32_t QvDevice::GetCurrentCounterValue(uint16_t aIndex, uint32_t& aValue) const {
  QvDevice& self = Writable(*this);
  if (IsMulticastSlave()) return self.RefuseOnSlave(__LINE__);
  if (aIndex >= GetCounterCount()) return self.Fail("Invalid counter index", QV_RESULT_INVALID_ARGUMENT, __LINE__);
  return ReadOne(self, REG_COUNTER_VALUE, aValue);
}

// ---- timestamp counter ----
// No slave check of their own: WriteRegister refuses on a multicast slave.

bool QvDevice::SupportsTimestampCounter() const { return GetCapabilities().hasTimestampCounter; }

// The arguments are checked in their order, and the first bad one decides the message. The limits
// match the field widths that GetTimestampCounter decodes: two bits for granularity and modes,
// three for inputs, one for the counter select.
uint32_t QvDevice::SetTimestampCounter(uint8_t aGranularity, uint8_t aSetMode, uint8_t aSetInput, uint8_t aClearMode,
                                       uint8_t aClearInput, uint8_t aCounterSelect, bool aBroadcast) {
  if (!SupportsTimestampCounter()) {
    return Fail("Timestamp counter is not supported", QV_RESULT_INVALID_ARGUMENT, __LINE__);
  }
  if (aGranularity > 3) return Fail("Invalid timestamp counter granularity!", QV_RESULT_INVALID_ARGUMENT, __LINE__);
  if (aSetMode > 2) return Fail("Invalid timestamp counter set mode!", QV_RESULT_INVALID_ARGUMENT, __LINE__);
  if (aSetInput > 7) return Fail("Invalid timestamp counter set input!", QV_RESULT_INVALID_ARGUMENT, __LINE__);
  if (aClearMode > 2) return Fail("Invalid timestamp counter clear mode!", QV_RESULT_INVALID_ARGUMENT, __LINE__);
  if (aClearInput > 7) return Fail("Invalid timestamp counter clear input!", QV_RESULT_INVALID_ARGUMENT, __LINE__);
  if (aCounterSelect > 1) {
    return Fail("Invalid timestamp counter counter select!", QV_RESULT_INVALID_ARGUMENT, __LINE__);
  }
  // All six settings travel in one word, so a caller who wants to change one must read the others
  // first and pass them again.
  return WriteRegister(REG_TIMESTAMP_SETUP,
                       TimestampSetup(aGranularity, aSetMode, aSetInput, aClearMode, aClearInput, aCounterSelect),
                       aBroadcast ? REQ_FLAG_BROADCAST : 0);
}

uint32_t QvDevice::GetTimestampCounter(uint8_t& aGranularity, uint8_t& aSetMode, uint8_t& aSetInput,
                                       uint8_t& aClearMode, uint8_t& aClearInput, uint8_t& aCounterSelect) const {
  QvDevice& self = Writable(*this);
  if (!SupportsTimestampCounter()) {
    return self.Fail("Timestamp counter is not supported", QV_RESULT_INVALID_ARGUMENT, __LINE__);
  }
  uint32_t word = 0;
  const uint32_t result = ReadOne(self, REG_TIMESTAMP_SETUP, word);
  if (result != 0) return result;
  // The fields start at bits 0, 3, 6, 10, 13 and 17: 0x000224CA gives granularity 2, set mode 1,
  // set input 3, clear mode 1, clear input 1 and counter select 1.
  aGranularity = static_cast<uint8_t>(word & 3);
  aSetMode = static_cast<uint8_t>(word >> 3 & 3);
  aSetInput = static_cast<uint8_t>(word >> 6 & 7);
  aClearMode = static_cast<uint8_t>(word >> 10 & 3);
  aClearInput = static_cast<uint8_t>(word >> 13 & 7);
  aCounterSelect = static_cast<uint8_t>(word >> 17 & 1);
  return 0;
}

// Writes the set value's own register and leaves the setup word alone. With aBroadcast set, the
// request carries the broadcast flag, as in SetTimestampCounter.
uint32_t QvDevice::SetTimestampCounterSetValue(uint32_t aValue, bool aBroadcast) {
  if (!SupportsTimestampCounter()) {
    return Fail("Timestamp counter is not supported", QV_RESULT_INVALID_ARGUMENT, __LINE__);
  }
  return WriteRegister(REG_TIMESTAMP_SET_VALUE, aValue, aBroadcast ? REQ_FLAG_BROADCAST : 0);
}

// Returns the value stored by SetTimestampCounterSetValue, whereas GetTimestampCounterCurrentValue
// reads a different register for the running count.
uint32_t QvDevice::GetTimestampCounterSetValue(uint32_t& aValue) const {
  QvDevice& self = Writable(*this);
  if (!SupportsTimestampCounter()) {
    return self.Fail("Timestamp counter is not supported", QV_RESULT_INVALID_ARGUMENT, __LINE__);
  }
  return ReadOne(self, REG_TIMESTAMP_SET_VALUE, aValue);
}

// The value is a snapshot and may be out of date by the time the caller sees it.
uint32_t QvDevice::GetTimestampCounterCurrentValue(uint32_t& aValue) const {
  QvDevice& self = Writable(*this);
  if (!SupportsTimestampCounter()) {
    return self.Fail("Timestamp counter is not supported", QV_RESULT_INVALID_ARGUMENT, __LINE__);
  }
  return ReadOne(self, REG_TIMESTAMP_VALUE, aValue);
}

// ---- timestamp triggers ----
// The FIFO writes carry the flags word 1, a bit the command link ignores:
// they go to this device alone.

bool QvDevice::SupportsTimestampTriggers() const { return GetCapabilities().hasTimestampTriggers; }

// False is also the answer when triggers are not supported or the read fails, so it does not prove
// that there is room. SetTimestampTrigger makes its own check and returns an error code.
bool QvDevice::IsTimestampTriggerFIFOFull() const {
  if (!SupportsTimestampTriggers()) return false;
  uint32_t status = 0;
  if (ReadOne(Writable(*this), REG_TIMESTAMP_TRIGGER_FIFO, status) != 0) return false;
  return (status & FIFO_FULL_BIT) != 0;
}

// As with the full test, a failed read gives false. A loop that waits for true would not end on a
// device without triggers, so test SupportsTimestampTriggers first.
bool QvDevice::IsTimestampTriggerFIFOEmpty() const {
  if (!SupportsTimestampTriggers()) return false;
  uint32_t status = 0;
  if (ReadOne(Writable(*this), REG_TIMESTAMP_TRIGGER_FIFO, status) != 0) return false;
  return (status & FIFO_EMPTY_BIT) != 0;
}

// Adds one trigger to the FIFO: it checks the arguments, reads the FIFO's status, then writes the
// value and pushes the entry.
uint32_t QvDevice::SetTimestampTrigger(uint16_t aMask, uint8_t aCounter, uint32_t aValue) {
  if (!SupportsTimestampTriggers()) {
    return Fail("Timestamp triggers are not supported", QV_RESULT_INVALID_ARGUMENT, __LINE__);
  }
  // The mask has four bits and at least one must be set, so 1 to 15 are valid.
  if (aMask == 0 || aMask > 15) {
    return Fail("Invalid bit mask, must be between 0x0001 and 0x000f", QV_RESULT_INVALID_ARGUMENT, __LINE__);
  }
  if (aCounter > 1) return Fail("Invalid counter selection, must be 0 or 1.", QV_RESULT_INVALID_ARGUMENT, __LINE__);
  uint32_t status = 0;
  // A single status word serves both tests below, so the full, empty and counter bits belong to
  // the same moment.
  uint32_t result = ReadOne(*this, REG_TIMESTAMP_TRIGGER_FIFO, status);
  if (result != 0) return result;
  if (status & FIFO_FULL_BIT) return Fail("Timestamp trigger FIFO is full!", QV_RESULT_STATE_ERROR, __LINE__);
  // Triggers waiting in the FIFO share one counter: if they use counter 0, a new one for counter 1
  // is refused until the FIFO is empty. The comparison needs FIFO_COUNTER_BIT to be bit 0, since
  // aCounter is 0 or 1.
  if (!(status & FIFO_EMPTY_BIT) && aCounter != (status & FIFO_COUNTER_BIT)) {
    return Fail(
        "New trigger must be using the same counter as other triggers in FIFO!  Can change counter when FIFO is empty!",
        QV_RESULT_STATE_ERROR, __LINE__);
  }
  // The value must be in its register before the push that follows, which carries just the mask
  // and the counter. If this write fails, nothing is pushed and the FIFO is unchanged.
  result = WriteRegister(REG_TIMESTAMP_TRIGGER_VALUE, aValue, TRIGGER_WRITE_FLAGS);
  if (result != 0) return result;
  return WriteRegister(REG_TIMESTAMP_TRIGGER_FIFO, TriggerPush(aMask, aCounter), TRIGGER_WRITE_FLAGS);
}

uint32_t QvDevice::ClearTimestampTriggers() {
  if (!SupportsTimestampTriggers()) {
    return Fail("Timestamp triggers are not supported", QV_RESULT_INVALID_ARGUMENT, __LINE__);
  }
  // The clear goes to the same register that takes pushes and returns the status. Once the FIFO is
  // empty, the next trigger is free to choose either counter.
  return WriteRegister(REG_TIMESTAMP_TRIGGER_FIFO, FIFO_CLEAR, TRIGGER_WRITE_FLAGS);
}
