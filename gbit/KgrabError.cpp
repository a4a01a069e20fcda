/*
 * Maps the negative result codes of the frame-grabber calls to fixed texts and shows them as a
 * message. kgrab_errmessage builds a caption from the code, looks up the text with KgrabErrorText
 * and hands both to KgrabShowMessage, which calls the installed sink or, with none, writes to
 * stderr. The sink is the only state that changes here, and it is read and replaced under its own
 * lock. The code passed in comes back unchanged, so a caller can wrap a call in kgrab_errmessage
 * and still test its result.
 */
#include "KgrabError.h"

#include <cstdio>
#include <mutex>

#include "HpxGBit.h"

namespace {

struct Row {
  int32_t code;
  const char* text;
};

// The texts of the outside frame-grabber library whose calls HpxGBit offers,
// spelling kept; the closing row ends every search.
const Row kRows[] = {
    {-1, "KGRAB Memory-Error (not found/defekt)"},
    {-2, "Frame Grabber not found"},
    {-3, "Not enough memory for KGRAB Pagetables"},
    {-4, "Wrong byte order"},
    {-6, "Error switching KGRAB memoryblocks"},
    {-8, "No Clock from self test"},
    {-10, "No FDV signal during self test"},
    {-11, "No line data valid from self test"},
    {-13, "Wrong CPU, CPU >= '486 required"},
    {-14, "No IRQ available"},
    {-15, "FPGA programming error FPGA file not found"},
    {-50, "Time Out in KGRAB function"},
    {-51, "Unknown camera mode"},
    {-52, "Wrong argument"},
    {-53, "KGRAB Devicedriver not found"},
    {-54, "Wrong KGRAB Devicedriver Version (KGRABVXD.386)"},
    {-55, "No clock from camera"},
    {-56, "Wrong KGRABVXD.386 ID"},
    {-57, "Application already connected"},
    {-58, "Application not connected to a HPX-Driver"},
    {-70, "Cameradescriptionfile not found"},
    {-71, "Cameradescription section not found"},
    {-72, "Cameraparameter unknown"},
    {-73, "Invalid Handle"},
    {-74, "Cameraparameter - Bad Value"},
    {-75, "Device not open (Level 1)"},
    {-76, "Camerastringfile not found"},
    {-77, "Communication error via serial interface of Servane"},
    {-78, "Not enough memory"},
    {-80, "Unimode file not found"},
    {-101, "Function not implemented"},
    {-81, "Frame marker not found"},
    {-121, "Out of resources"},
    {-122, "Could not open COM"},
    {-123, "Device not ready"},
    {-124, "Ini-File <HPXGB.INI> not found"},
    {-125, "Null pointer in function call"},
    {-200, "Unknow storage camera error"},
    {-201, "Stream read error"},
    {-202, "Could not open UART"},
    {-203, "Read thread not running"},
    {-204, "Packages lost"},
    {-300, "Unknown FireWire error"},
    {-301, "Could not reset stream"},
    {-302, "Stream read error"},
    {-303, "Wrong read packet size"},
    {-304, "Could not open stream"},
    {-305, "Wrong frame size"},
    {-400, "Unknow Gigabyte error"},
    {-401, "Error reading XML file"},
    {-402, "Could not connect to camera"},
    {-403, "Could not create camera object"},
    {-404, "Configuration error"},
    {-405, "Invalid camera MAC address"},
    {-406, "No camera with given device number"},
    {-407, "Invalid network adapter MAC address"},
    {-408, "No network adapter MAC address defined"},
    {-409, "Camera and host adapter not in same subnet"},
    {-410, "Invalid IP address"},
    {-411, "IP address already in use"},
    {-412, "No camera MAC address defined"},
    {-413, "Could not find free IP address"},
    {-100, "Unknown KGRAB Error"},
    {0, ""},
};
// The closing row is counted too, so each code added to the table raises both numbers by one.
static_assert(sizeof kRows / sizeof kRows[0] == 64, "63 codes and the closing row");

const char* const kCaption = "KGRABD32.DLL - ERROR";
const char* const kUnknown = "Unknown error!";

struct Sink {
  std::mutex lock;
  KgrabMessageSink sink;
};

Sink& TheSink() {
  // Built on the first call, so a message shown while other static objects are still being built
  // finds a ready lock.
  static Sink sink;
  return sink;
}

}  // namespace

const char* KgrabErrorText(int32_t code) {
  for (const Row& row : kRows) {
    // Tested before the code is compared: code 0 would otherwise match the closing row and give an
    // empty text instead of null.
    if (row.text[0] == '\0') return nullptr;
    if (row.code == code) return row.text;
  }
  return nullptr;
}

void KgrabShowMessage(const std::string& caption, const std::string& text, bool exclamation) {
  // The sink is copied under the lock and called after it is released, so a sink may itself call
  // KgrabSetMessageSink without a deadlock. A sink just replaced may therefore still be running in
  // another thread.
  KgrabMessageSink sink;
  {
    std::lock_guard<std::mutex> hold(TheSink().lock);
    sink = TheSink().sink;
  }
  if (sink) {
    sink(caption, text, exclamation);
    return;
  }
  // No separator is added: the caption of kgrab_errmessage brings its own two closing spaces.
  std::fprintf(stderr, "%s%s\n", caption.c_str(), text.c_str());
}

void KgrabSetMessageSink(KgrabMessageSink sink) {
  std::lock_guard<std::mutex> hold(TheSink().lock);
  TheSink().sink = std::move(sink);
}

extern "C" {

int32_t kgrab_errmessage(int32_t code) {
  if (code >= 0) return code;
  try {
    char caption[64];
    // The longest code, -2147483648, makes 38 characters and the terminator, well within 64.
    std::snprintf(caption, sizeof caption, "%s Nr. %d  ", kCaption, code);
    const char* text = KgrabErrorText(code);
    KgrabShowMessage(caption, text != nullptr ? text : kUnknown, true);
  } catch (...) {
  }
  return code;
}

void kgrab_SetLogLevel(int32_t) {}

}  // extern "C"
