/*
 * Supplies the texts of the drop-down lists, built anew on each call. Nothing but a text's
 * position links it to the device's value, so an entry may be reworded, but moving one or
 * inserting one before others changes what the later positions mean. TypedNumber stands apart from
 * the lists and serves the edits.
 */
#pragma once

// The fixed choice lists of the timing and counting pages (list index =
// the device's value) and the parsing of numbers typed into their edits.

#include <QString>
#include <QStringList>
#include <cstdint>

namespace BlockChoices {

// Not interchangeable with CounterEvents: the rising edge is 0 here and 1 there, and the high
// level is 1 here and 4 there.
inline QStringList TriggerModes() {
  return {QStringLiteral("Triggered on rising edge"), QStringLiteral("Triggered on high level"),
          QStringLiteral("Triggered on falling edge"), QStringLiteral("Triggered on rising AND falling edges"),
          QStringLiteral("Triggered on low level")};
}
inline QStringList RescalerGranularities() {
  return {QStringLiteral("1 system clock cycle"), QStringLiteral("4 system clock cycle"),
          QStringLiteral("16 system clock cycle"), QStringLiteral("256 system clock cycle")};
}
// The order is not by size: index 0 is X 256, 1 is X 16 and 2 is X 4096. Sorting the texts would
// select other factors.
inline QStringList Multiplicators() {
  return {QStringLiteral("Frequency X 256"), QStringLiteral("Frequency X 16"), QStringLiteral("Frequency X 4096")};
}
// The index is not the number in the text; "Q9", for example, is index 3.
inline QStringList SignalInputs() {
  return {QStringLiteral("Q3"),  QStringLiteral("Q7"),  QStringLiteral("Q8"),  QStringLiteral("Q9"),
          QStringLiteral("Q10"), QStringLiteral("Q11"), QStringLiteral("Q16"), QStringLiteral("Q17")};
}
inline QStringList BackupInputs() {
  return {QStringLiteral("Pulse Generator #0"), QStringLiteral("Pulse Generator #1"),
          QStringLiteral("Pulse Generator #2"), QStringLiteral("Pulse Generator #3")};
}
// The rescaler takes index 0, so a pulse generator sits one above its own number: generator 2 is
// index 3. In BackupInputs the index and the generator number are equal.
inline QStringList DelayerReferences() {
  return {QStringLiteral("Rescaler output"),          QStringLiteral("Pulse Generator 0 output"),
          QStringLiteral("Pulse Generator 1 output"), QStringLiteral("Pulse Generator 2 output"),
          QStringLiteral("Pulse Generator 3 output"), QStringLiteral("Camera Line Valid"),
          QStringLiteral("Camera Frame Valid")};
}
inline QStringList CounterEvents() {
  return {QStringLiteral("Disabled"),   QStringLiteral("Rising edge"), QStringLiteral("Falling edge"),
          QStringLiteral("Both edges"), QStringLiteral("High level"),  QStringLiteral("Low level")};
}
inline QStringList TimestampSources() {
  return {QStringLiteral("Timestamp Counter (default)"), QStringLiteral("General Purpose Counter")};
}
inline QStringList TimestampGranularities() {
  return {QStringLiteral("480 nanoseconds"), QStringLiteral("1 microseconds"), QStringLiteral("100 microseconds"),
          QStringLiteral("10 milliseconds")};
}
inline QStringList TimestampModes() {
  return {QStringLiteral("Disabled"), QStringLiteral("On Apply"), QStringLiteral("Rising edge input signal")};
}
inline QStringList TriggerCounters() { return {QStringLiteral("Timestamp counter"), QStringLiteral("GPIO Counter")}; }

// A number typed into an edit, 0 when the text is not one.
uint32_t TypedNumber(const QString& text);

}  // namespace BlockChoices
