#pragma once

// The result codes of the frame-grabber calls (0 or above: success) and
// their texts, with the message box that kgrab_errmessage shows. A library
// has no window here: the box goes to a sink, by default one line on
// stderr; white-box tests put their own sink in its place.

#include <cstdint>
#include <functional>
#include <string>

enum KgrabError : int32_t {
  KGRAB_OK = 0,
  KGRAB_ERR_MEMORY = -1,
  KGRAB_ERR_NOT_FOUND = -2,
  KGRAB_ERR_TIMEOUT = -50,
  KGRAB_ERR_DRIVER_NOT_FOUND = -53,
  KGRAB_ERR_DESCRIPTION_FILE = -70,
  KGRAB_ERR_DESCRIPTION_SECTION = -71,
  KGRAB_ERR_PARAMETER_UNKNOWN = -72,
  KGRAB_ERR_BAD_VALUE = -74,
  KGRAB_ERR_NOT_OPEN = -75,
  KGRAB_ERR_CAMERASTRING_FILE = -76,
  KGRAB_ERR_NO_MEMORY = -78,
  KGRAB_ERR_OUT_OF_RESOURCES = -121,
  KGRAB_ERR_OPEN_COM = -122,
  KGRAB_ERR_NOT_READY = -123,
  KGRAB_ERR_INI_NOT_FOUND = -124,
  KGRAB_ERR_NULL_POINTER = -125,
  KGRAB_ERR_STREAM_READ = -201,
  KGRAB_ERR_OPEN_UART = -202,
  KGRAB_ERR_READ_THREAD = -203,
  KGRAB_ERR_CONNECT = -402,
  KGRAB_ERR_CAMERA_OBJECT = -403,
  KGRAB_ERR_CONFIGURATION = -404,
  KGRAB_ERR_CAMERA_MAC = -405,
  KGRAB_ERR_ADAPTER_MAC = -407,
  KGRAB_ERR_NO_ADAPTER_MAC = -408,
  KGRAB_ERR_SUBNET = -409,
  KGRAB_ERR_IP_ADDRESS = -410,
  KGRAB_ERR_NO_CAMERA_MAC = -412,
  KGRAB_ERR_NO_FREE_IP = -413,
};

// The text of the first table row that holds the code; null for a code the
// table does not hold (0 included: its closing row has no text).
const char* KgrabErrorText(int32_t code);

// The message box: caption, text, and whether it carries the exclamation
// icon.
using KgrabMessageSink = std::function<void(const std::string& caption, const std::string& text, bool exclamation)>;

// Shows one box through the sink in place.
void KgrabShowMessage(const std::string& caption, const std::string& text, bool exclamation);
// Test seam: replaces the sink (null: stderr again).
void KgrabSetMessageSink(KgrabMessageSink sink);
