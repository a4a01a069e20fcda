/*
 * Holds the words that make up the XML form of a camera description, as plain pointers to string
 * literals with no logic of their own. A section writer creates an element with one of these
 * constants and the matching reader looks it up with the same one, so a changed spelling moves
 * both sides together but leaves documents saved earlier unreadable at that place. Some constants
 * are element names, some attribute names, and some the permitted text inside an element. In the
 * tables the position carries meaning as well: an entry is picked by its index, so reordering
 * entries changes what a saved text stands for.
 */
#pragma once

// Every element, attribute and enumeration text of the camera description,
// spelled once ("black_Level" and "undefined_size_Y" carry their capitals: they
// are part of the format). A word that two sections use has a constant for
// each use. Only "quantity" stands as a literal in its writer and reader.

namespace qv::cam::xml {

// The document and the camera section.
inline constexpr const char* kCamera = "camera";
// The attribute that tells cameras in one document apart: saving and loading both look for the
// camera element whose name equals the device name.
inline constexpr const char* kName = "name";
// Written next to the name on saving. Loading finds the camera by name alone and does not compare
// this one.
inline constexpr const char* kType = "type";
// The element around the camera section and the grabber section. Saving deletes an existing one
// and builds it anew; loading fails without it.
inline constexpr const char* kSettings = "NQ2400-DVT";
// A sibling of the settings element, not a child: the writer steps out of the settings before it
// creates this one.
inline constexpr const char* kCameraSpecific = "camera_specific";
inline constexpr const char* kImageType = "image_type";
// Groups the ten geometry values from size_x to decimation_block_y. Image type, pixel type, timing
// and the like stand directly in the settings element.
inline constexpr const char* kWindowing = "windowing";
inline constexpr const char* kSizeX = "size_x";
inline constexpr const char* kSizeY = "size_y";
inline constexpr const char* kOffsetX = "offset_x";
inline constexpr const char* kOffsetY = "offset_y";
inline constexpr const char* kBinningX = "binning_x";
inline constexpr const char* kBinningY = "binning_y";
inline constexpr const char* kDecimationX = "decimation_x";
inline constexpr const char* kDecimationY = "decimation_y";
// Optional on reading, like its Y counterpart: a document without it loads with a block of 1.
inline constexpr const char* kDecimationBlockX = "decimation_block_x";
inline constexpr const char* kDecimationBlockY = "decimation_block_y";
inline constexpr const char* kPixelTypeId = "pixel_type_id";
inline constexpr const char* kTapQuantity = "tap_quantity";
inline constexpr const char* kBlackLevel = "black_Level";
// Its content is one of the texts in kSynchronizationModes, not the mode's number.
inline constexpr const char* kSynchronizationMode = "synchronization_mode";
inline constexpr const char* kExposureTime = "exposure_time";
inline constexpr const char* kFrameRate = "frame_rate";
inline constexpr const char* kGainsAndOffsets = "gains_and_offsets";
// Completed with a number from 0, while taps count from 1: "gain_0" belongs to tap 1.
inline constexpr const char* kGainPrefix = "gain_";
// Numbered like the gains. "offset_0" cannot be confused with "offset_x", which has a letter there
// and stands in the windowing element.
inline constexpr const char* kOffsetPrefix = "offset_";
inline constexpr const char* kDigitalShift = "digital_shift";
inline constexpr const char* kCameraTestPattern = "test_pattern";
inline constexpr const char* kFlipImage = "flip_image";
// Compared as a whole when read, so case and the single blank count.
inline constexpr const char* kLineScan = "line scan";
inline constexpr const char* kAreaScan = "area scan";
// The synchronization modes 0 to 4.
inline constexpr const char* kSynchronizationModes[5] = {"free run programmable", "free run edge controlled",
                                                         "ex sync level controlled", "ex sync programmable",
                                                         "ex sync edge controlled"};

// The grabber section.
inline constexpr const char* kGrabber = "grabber";
inline constexpr const char* kTriggering = "triggering";
inline constexpr const char* kTriggeringId = "id";
inline constexpr const char* kForceSingleShot = "force_single_shot";
inline constexpr const char* kFrameSkip = "frame_skip";
inline constexpr const char* kGpioTrigger = "gpio_trigger";
inline constexpr const char* kAutoInternalRetrigger = "auto_internal_retrigger";
inline constexpr const char* kPipeCount = "pipe_count";
inline constexpr const char* kGrabberTestPattern = "test_pattern";
inline constexpr const char* kWaterLevel = "water_level";
inline constexpr const char* kPixelShifting = "pixel_shifting";
inline constexpr const char* kPortMapping = "port_mapping";
inline constexpr const char* kPixelInversion = "pixel_inversion";
inline constexpr const char* kBadImagesPassthrough = "bad_images_passthrough";
inline constexpr const char* kIgnoreMissingPackets = "ignore_missing_packets";
inline constexpr const char* kInterlacedFieldMode = "interlaced_field_mode";
inline constexpr const char* kUndefinedSizeX = "undefined_size_x";
inline constexpr const char* kUndefinedSizeY = "undefined_size_Y";
inline constexpr const char* kImageSequenceIdInData = "image_sequence_id_in_data";
inline constexpr const char* kInputOutput = "input_output";
inline constexpr const char* kPulseGenerator = "pulse_generator";
inline constexpr const char* kPulseGeneratorId = "id";
inline constexpr const char* kPulseDelay = "delay";
inline constexpr const char* kPulseWidth = "width";
inline constexpr const char* kPulseGranularity = "granularity";
inline constexpr const char* kPeriodic = "periodic";
inline constexpr const char* kTriggerMode = "trigger_mode";
inline constexpr const char* kLevelTriggered = "level_triggered";
inline constexpr const char* kRescaler = "rescaler";
inline constexpr const char* kRescalerId = "id";
inline constexpr const char* kRescalerGranularity = "granularity";
inline constexpr const char* kDivider = "divider";
inline constexpr const char* kMultiplicator = "multiplicator";
inline constexpr const char* kRescalerInput = "input";
inline constexpr const char* kBackupMode = "backup_mode";
inline constexpr const char* kBackupWindow = "backup_window";
inline constexpr const char* kBackupInput = "backup_input";
inline constexpr const char* kDelayer = "delayer";
inline constexpr const char* kDelayerId = "id";
inline constexpr const char* kDelayerDelay = "delay";
inline constexpr const char* kReference = "reference";
inline constexpr const char* kDelayerInput = "input";
inline constexpr const char* kCounter = "counter";
inline constexpr const char* kCounterId = "id";
inline constexpr const char* kUpEvent = "up_event";
inline constexpr const char* kDownEvent = "down_event";
inline constexpr const char* kClearEvent = "clear_event";
inline constexpr const char* kCounterClearInput = "clear_input";
inline constexpr const char* kCompareValue = "compare_value";
// The index is the number at the end of the text.
inline constexpr const char* kDebouncers[4] = {"debouncer_0", "debouncer_1", "debouncer_2", "debouncer_3"};
inline constexpr const char* kTimestamp = "timestamp";
inline constexpr const char* kTimestampGranularity = "granularity";
inline constexpr const char* kSetMode = "set_mode";
inline constexpr const char* kSetInput = "set_input";
inline constexpr const char* kClearMode = "clear_mode";
inline constexpr const char* kTimestampClearInput = "clear_input";
inline constexpr const char* kCounterSelect = "counter_select";
inline constexpr const char* kGpio = "GPIO";
inline constexpr const char* kLookUpTable = "look_up_table";
inline constexpr const char* kGpioInputs[8] = {"input0", "input1", "input2", "input3",
                                               "input4", "input5", "input6", "input7"};
// Entries 0 to 11 are the GPIO lines and 12 to 15 are cc1 to cc4, so index 13 is "cc2_function".
inline constexpr const char* kGpioFunctions[16] = {
    "gpio0_function", "gpio1_function", "gpio2_function", "gpio3_function", "gpio4_function",  "gpio5_function",
    "gpio6_function", "gpio7_function", "gpio8_function", "gpio9_function", "gpio10_function", "gpio11_function",
    "cc1_function",   "cc2_function",   "cc3_function",   "cc4_function"};

// The Camera Link and LVDS sections (their children are the control
// settings' parameter names).
inline constexpr const char* kCameraLink = "camera_link";
// IsControlSection searches parameter names for this word and the one above with literals of its
// own. A new spelling here has to be repeated there, or those parameters would turn up in the
// camera specific table.
inline constexpr const char* kCameraLvds = "camera_lvds";
inline constexpr const char* kSerialUnused = "unused";
inline constexpr const char* kSerialUart0 = "UART0";

}  // namespace qv::cam::xml
