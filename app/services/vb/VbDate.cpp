/*
 * Converts between calendar parts, day-count doubles and date texts, and supplies the current
 * time. SplitDate is the common step of the text functions: they format its parts, already rounded
 * to whole seconds, and decide from them whether a time is shown. Now and Timer ask a replaceable
 * source first and fall back to the system's local time.
 */
#include "VbDate.h"

#include <QDate>
#include <QLocale>
#include <QTime>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace vb {

namespace {

using namespace std::chrono;

constexpr sys_days kDayZero = sys_days{year{1899} / December / 30};

// Returned by reference so that SetNowSource replaces the very function Now calls. It starts
// empty, which means the system clock.
std::function<double()>& NowSource() {
  static std::function<double()> source;
  return source;
}

std::function<double()>& TimerSource() {
  static std::function<double()> source;
  return source;
}

// The locale's long time format without its time-zone part.
QString LongTimeFormatWithoutZone(const QLocale& locale) {
  QString format = locale.timeFormat(QLocale::LongFormat);
  QString out;
  // A t between quotes is literal text and is kept; the quotes are copied as well because the
  // result is used as a format again. "HH:mm:ss t" becomes "HH:mm:ss", the blank left over being
  // trimmed.
  bool quoted = false;
  for (qsizetype i = 0; i < format.size(); ++i) {
    QChar c = format[i];
    if (c == '\'') quoted = !quoted;
    if (!quoted && c == 't') continue;
    out += c;
  }
  return out.trimmed();
}

}  // namespace

double DateSerial(int y, int m, int d) {
  // Months outside 1..12 and days outside the month carry over, as in the
  // application's date arithmetic.
  int yy = y + (m - 1) / 12;
  // The remainder of a negative number is negative, so it is moved up by 12 and the year down by
  // one: month 0 of 2024 gives -1, then 11, December 2023.
  int mm = (m - 1) % 12;
  if (mm < 0) mm += 12, --yy;
  sys_days first = sys_days{year{yy} / month{static_cast<unsigned>(mm + 1)} / 1};
  return static_cast<double>((first - kDayZero).count() + d - 1);
}

double TimeSerial(int hour, int minute, int second) { return (hour * 3600.0 + minute * 60.0 + second) / 86400.0; }

DateParts SplitDate(double date) {
  double whole = std::trunc(date);
  double fraction = std::fabs(date - whole);
  int64_t seconds = std::llround(fraction * 86400.0);
  // A fraction that rounds up to a full day would give hour 24, so it is carried into the days:
  // 2.999999 becomes day 3 at 00:00:00.
  if (seconds >= 86400) {
    seconds -= 86400;
    whole += date < 0 ? -1 : 1;
  }
  year_month_day ymd{kDayZero + days{static_cast<int64_t>(whole)}};
  DateParts p;
  p.year = static_cast<int>(ymd.year());
  p.month = static_cast<int>(static_cast<unsigned>(ymd.month()));
  p.day = static_cast<int>(static_cast<unsigned>(ymd.day()));
  p.hour = static_cast<int>(seconds / 3600);
  p.minute = static_cast<int>(seconds / 60 % 60);
  p.second = static_cast<int>(seconds % 60);
  return p;
}

double Now() {
  if (NowSource()) return NowSource()();
  std::time_t t = std::time(nullptr);
  std::tm local{};
  localtime_r(&t, &local);
  return DateSerial(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday) +
         TimeSerial(local.tm_hour, local.tm_min, local.tm_sec);
}

void SetNowSource(std::function<double()> source) { NowSource() = std::move(source); }

// The value drops back to 0 at local midnight, so a difference of two readings across midnight is
// negative.
double Timer() {
  if (TimerSource()) return TimerSource()();
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  std::tm local{};
  localtime_r(&ts.tv_sec, &local);
  return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + ts.tv_nsec / 1e9;
}

void SetTimerSource(std::function<double()> source) { TimerSource() = std::move(source); }

std::string GeneralDate(double date) {
  DateParts p = SplitDate(date);
  QLocale locale;
  bool hasTime = p.hour != 0 || p.minute != 0 || p.second != 0;
  bool hasDate = std::trunc(date) != 0.0;
  QString text;
  if (hasDate) text = locale.toString(QDate(p.year, p.month, p.day), QLocale::ShortFormat);
  if (hasTime || !hasDate) {
    QString time = locale.toString(QTime(p.hour, p.minute, p.second), LongTimeFormatWithoutZone(locale));
    text = text.isEmpty() ? time : text + ' ' + time;
  }
  return text.toStdString();
}

std::string NumericDateTime(double date) {
  const DateParts p = SplitDate(date);
  char text[40];
  std::snprintf(text, sizeof text, "%02d.%02d.%04d %02d:%02d:%02d", p.day, p.month, p.year, p.hour, p.minute, p.second);
  return text;
}

std::string NumericGeneralDate(double date) {
  const DateParts p = SplitDate(date);
  const bool hasTime = p.hour != 0 || p.minute != 0 || p.second != 0;
  const bool hasDate = std::trunc(date) != 0.0;
  const std::string both = NumericDateTime(date);
  // The cuts rely on the fixed positions of NumericDateTime: ten characters of date, a blank at 10
  // and the time from 11.
  if (hasDate && !hasTime) return both.substr(0, 10);
  if (!hasDate) return both.substr(11);
  return both;
}

}  // namespace vb
