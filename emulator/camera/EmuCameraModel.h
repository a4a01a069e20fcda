#pragma once

// The camera families and editions the emulated camera can be: one row per
// model, with its version texts, sensor and memory sizes, the encodings of
// its memory status words, its reply lengths and its power-up settings.
// Rows are plain values: a test copies one and changes what it needs
// (WithVersions recomputes everything that follows from the version texts).

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace nvi {

// Every setting the camera keeps apart from its memory. A reset of the
// camera restores them; the memory (registers ":R1" to ":R3", recordings,
// information texts) survives.
struct EmuCameraSettings {
  // Types 1 to 5.
  std::array<uint16_t, 16> reg{};   // ":r" registers 0 to 15 (1 to 15 in use)
  std::array<uint8_t, 9> amp{};     // ":a1" to ":a8" (index 0 unused)
  uint32_t clock1 = 0;              // pixel clock: ":S" word as sent (types 1-3) or ":P" kHz (4, 5)
  uint32_t clock2 = 0;              // sensor clock: ":S" word without bit 21, or ":F" kHz
  uint32_t r34 = 0x40000000;        // ":R34" exposure, as sent (sub-register 1 of ":R3")
  uint32_t r38 = 0x80000000;        // ":R38" frame divider
  uint32_t r3c = 0xC0000000;        // ":R3C"
  uint8_t correctionSwitch = 0;     // ":Dci0"n: bit 0 offset table, bit 1 second switch
  std::vector<uint8_t> columnTable;  // ":Dcr01" (hex text), ":Dcl00" (uploads)
  std::array<uint8_t, 16> exchange{};  // ":Dfr01"
  std::vector<uint16_t> correctionWords;  // ":r8" words with bit 9 or bit 8 set, in order
  // Types 6 and 7.
  std::array<uint32_t, 16> m{};     // ":m0" to ":mF"
  uint32_t left = 0, top = 0, width = 0, height = 0;  // ":h1"/":h2"/":d" in pixels
  int geometryMode = 0;             // 0 ":d" (steps 1x1), 1 ":h1" (2x2), 2 ":h2" (2x1)
  uint32_t frameRate = 0;           // ":q"
  uint32_t exposure = 0;            // ":t"
  uint32_t gain = 0;                // ":Q"
  uint32_t black = 0;               // ":B"
  uint32_t burst = 0;               // ":j"
  std::array<uint32_t, 3> sensorParams{};  // ":?f" frequency, FOT, ROT
  std::map<uint32_t, uint32_t> gRegisters;  // ":GW"/":GR"
  // All types.
  uint32_t slopeCount = 1, slopeValue = 50;  // ":on", ":od"
  uint32_t powerOnRecording = 0;             // ":x"
  uint32_t portA = 0;                        // ":?paw" / ":?par"
  uint32_t k = 0, l = 0;                     // ":k", ":l"
  uint32_t profile = 0;                      // ":pr"
  bool sdWriting = false;                    // ":?s"
  std::array<uint8_t, 48> nameBlock{};       // ":N" / ":n"

  bool operator==(const EmuCameraSettings&) const = default;
};

struct EmuCameraRow {
  std::string name;      // the model name the programs take ("2", "7501", ...)
  int type = 2;          // camera family 1 to 7
  std::string version;   // reply to ":v"
  std::string extended;  // reply to ":V" (16 characters); empty: the camera knows no ":V"
  // From the version texts (WithVersions).
  double version2 = 0, version3 = 0;
  int subKind = -1;  // edition of types 6 and 7
  bool lt = false;   // LT edition
  uint32_t sensorWidth = 1280, sensorHeight = 1024;
  uint32_t pixelsPerUnit = 8;      // pixels per memory address unit
  uint32_t memoryUnits = 0;        // memory size in units
  uint32_t infoFieldUnits = 0;     // address of frame 0 (the information field); 0: none
  int trailerCoding = 0;           // ":z6"/":R3" trailer: 0 count x frame x 8, 1 count x 4, 2 count x 8
  bool newStatusLayout = false;    // ":z1"/":R1" geometry: units-1 in bits 8-14, lines-1 in 15-25
  double timerBasisUs = 49.91319444;  // microseconds per time-stamp count
  uint32_t workingSetLength = 76;  // ":w" bytes (types 1-5)
  uint32_t rawLength = 128;        // ":W" characters
  uint32_t columnTableBytes = 1024;  // ":Dcr01" answers twice as many hex characters
  double frameRate = 1000;         // recording rate of types 1-3 (4, 5 follow ":R38", 6, 7 ":q")
  uint32_t busyMs = 600;           // deaf after ":pc", ":fc", ":c", ":pfx"
  int temperatureCentiC = 3850;    // ":T": "38.50 C"
  uint32_t oscillatorHz = 25000000;  // types 4, 5: frame rate = oscillator / (":R38" divider + 1)
  EmuCameraSettings powerUp;

  bool RegisterSet() const { return type <= 5; }
  bool TypeGroup1() const { return type >= 4; }
};

class EmuCameraModel {
 public:
  static const std::vector<EmuCameraRow>& Rows();
  // The row of that name; nullptr when there is none.
  static const EmuCameraRow* Find(const std::string& name);
  // A copy of `row` that answers other version texts, with everything that
  // follows from them recomputed (lengths, memory, encodings).
  static EmuCameraRow WithVersions(EmuCameraRow row, const std::string& version, const std::string& extended);
  // The decimal number at `pos` (1-based, up to 4 characters) of a text,
  // read by the leading-number rule; 0 when none.
  static double NumberAt(const std::string& text, size_t pos, size_t length = 4);
};

}  // namespace nvi
