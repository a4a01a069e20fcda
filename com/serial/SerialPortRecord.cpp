/*
 * Creates a record whose transmitter is ready and whose transfer is not done.
 */
#include "SerialPortRecord.h"

SerialPortRecord::SerialPortRecord() : transmitterReady(false, true), transferDone(false, false) {}

SerialPortRecord::~SerialPortRecord() = default;
