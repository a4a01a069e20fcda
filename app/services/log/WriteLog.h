#pragma once

#include <cstdint>
#include <functional>
#include <string>

// The application's log line, its stopwatch and the elapsed-time text.
namespace modWritelog {

// Composes one line (time since the first stopwatch use, the counter part
// when counter is not 0, the text), adds it to the log window while that is
// loaded, and appends it with the date and time to logFile unless that is
// empty, first rotating a file above maxSize bytes to logFile + ".old".
// Returns the line as the window shows it. Never fails: a file that cannot
// be written is reported in a message box and the next call tries again.
std::string WriteLog(const std::string& text, int32_t counter, const std::string& logFile, int32_t maxSize);

// Time since the stopwatch's start (its first use), in milliseconds or in
// microseconds.
double ElapsedTime(bool bolMicroSeconds);
// ElapsedTime rounded to a whole number, halves to even.
int32_t ElapsedMs(bool bolMicroSeconds);

// A signed span of microseconds as text: "1,5000[s]" under a minute,
// "1:23,2500" under an hour, "1:00:00,0000" beyond; the span is rounded to
// 100 microseconds before it is split, so the carry reaches the seconds.
std::string FormatElapsed(double microseconds);

// Test equipment: the counter the stopwatch reads (counts since any start)
// and its frequency in counts per second. Setting it restarts the stopwatch;
// an empty function gives back the steady clock.
void SetCounterSource(std::function<int64_t()> counter, int64_t frequency);

}  // namespace modWritelog
