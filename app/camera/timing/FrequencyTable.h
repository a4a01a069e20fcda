#pragma once

#include <cstdint>
#include <string>

// The frequency table of the programmable sensor clock: every distinct
// frequency the clock can produce with its register value, kept in the file
// "qk75xxFrequencies.txt" of fixed 27-byte records (frequency as number
// text in characters 1-17, blanks, register in hexadecimal in 20-25, CR LF).
// The first lookup of a run reads it, building it first when it is missing;
// it is looked for in the program folder and, when it is missing there and
// that folder cannot be written, built and read in the data folder. State in
// CamState; user-interface thread only.
namespace modSensorClock {

inline constexpr const char* FREQUENCY_TABLE_FILE = "qk75xxFrequencies.txt";
inline constexpr int FREQUENCY_RECORD_SIZE = 27;

// The clock setting nearest the wanted clock (limited to the sensor's
// range) from the table: direction 0 the one below unless the clock reaches
// the one above, 1 the one above unless the clock is at most the one below;
// status 0, the clock argument kept. Without a valid table (or while the
// table is being built) the setting is computed by the PLL search for the
// clock, raised to the minimum clock in the caller's variable: status -10.
int32_t LookupFrequencyTable(int32_t direction, double& clock, double& clockOut, int32_t& clockRegister);

// One record of the file: the frequency as number text (leading blank, up
// to 15 significant digits) padded to 17 characters, two blanks, the
// register in hexadecimal padded to 6, CR LF.
std::string FrequencyTableRecord(double frequency, int32_t clockRegister);

}  // namespace modSensorClock
