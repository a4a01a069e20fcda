#pragma once

#include <functional>
#include <string>

// Dates as the application keeps them: a Double counting days since
// 30 December 1899 at midnight, the time of day as the fraction (for dates
// before that day the fraction still counts forward from midnight).
namespace vb {

struct DateParts {
  int year = 1899, month = 12, day = 30;
  int hour = 0, minute = 0, second = 0;
};

double DateSerial(int year, int month, int day);
double TimeSerial(int hour, int minute, int second);
DateParts SplitDate(double date);

// The local date and time now. Tests set a source of their own; an empty
// function gives back the system clock.
double Now();
void SetNowSource(std::function<double()> source);

// Seconds since local midnight with their fraction (Timer). Tests set a
// source of their own; an empty function gives back the system clock.
double Timer();
void SetTimerSource(std::function<double()> source);

// The "general date" text in the user's locale: short date and long time
// (without a time zone); the date alone when the time is midnight, the time
// alone on day 0 (also at midnight).
std::string GeneralDate(double date);

// The date and time in the numeric form "dd.mm.yyyy hh:mm:ss" whatever the
// locale: 19 characters, the first 10 the whole date, the last 8 the time.
std::string NumericDateTime(double date);

// The general date's shape (the date alone at midnight, the time alone on
// day 0) in the numeric form above, for date texts that are cut or read by
// position.
std::string NumericGeneralDate(double date);

}  // namespace vb
