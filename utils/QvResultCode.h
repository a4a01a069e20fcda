#pragma once

// Result codes of every library of the system: an operation returns one of
// these, 0 for success. Values above 39 are no result codes, but the results
// of multiple-object waits (QvSynchro::OBJECT_0 + index, ABANDONNED_0 + index)
// and system error codes carried by result events travel in the same 32 bits.

#include <cstdint>

#include "QvExport.h"

typedef uint32_t QvResultCode;

inline constexpr QvResultCode QV_RESULT_OK = 0;
inline constexpr QvResultCode QV_RESULT_ABORTED = 1;
inline constexpr QvResultCode QV_RESULT_ARGUMENT_TOO_LONG = 2;
inline constexpr QvResultCode QV_RESULT_BAD_ADDRESS = 3;
inline constexpr QvResultCode QV_RESULT_BUFFER_TOO_SMALL = 4;
inline constexpr QvResultCode QV_RESULT_CANNOT_CREATE_EVENT = 5;
inline constexpr QvResultCode QV_RESULT_CANNOT_OPEN_FILE = 6;
inline constexpr QvResultCode QV_RESULT_CANNOT_SET_EVENT = 7;
inline constexpr QvResultCode QV_RESULT_CONSTRUCTOR_FAILED = 8;
inline constexpr QvResultCode QV_RESULT_CORRUPTED_FILE = 9;
inline constexpr QvResultCode QV_RESULT_D3D_ERROR = 10;
inline constexpr QvResultCode QV_RESULT_DD_ERROR = 11;
inline constexpr QvResultCode QV_RESULT_DEVICE_ERROR = 12;
inline constexpr QvResultCode QV_RESULT_DEVICE_RESET = 13;
inline constexpr QvResultCode QV_RESULT_DRIVER_ERROR = 14;
inline constexpr QvResultCode QV_RESULT_EMPTY_SEQUENCE = 15;
inline constexpr QvResultCode QV_RESULT_FILE_ERROR = 16;
inline constexpr QvResultCode QV_RESULT_INTERNAL_ERROR = 17;
inline constexpr QvResultCode QV_RESULT_INVALID_ARGUMENT = 18;
inline constexpr QvResultCode QV_RESULT_NETWORK_ERROR = 19;
inline constexpr QvResultCode QV_RESULT_NO_AVAILABLE_DATA = 20;
inline constexpr QvResultCode QV_RESULT_NO_MORE_ITEM = 21;
inline constexpr QvResultCode QV_RESULT_NO_SELECTED_ITEM = 22;
inline constexpr QvResultCode QV_RESULT_NOT_CONNECTED = 23;
inline constexpr QvResultCode QV_RESULT_NOT_ENOUGH_MEMORY = 24;
inline constexpr QvResultCode QV_RESULT_NOT_FOUND = 25;
inline constexpr QvResultCode QV_RESULT_NOT_SUPPORTED = 26;
inline constexpr QvResultCode QV_RESULT_OVERFLOW = 27;
inline constexpr QvResultCode QV_RESULT_STATE_ERROR = 28;
inline constexpr QvResultCode QV_RESULT_THREAD_ERROR = 29;
inline constexpr QvResultCode QV_RESULT_TIMEOUT = 30;
inline constexpr QvResultCode QV_RESULT_UNDERFLOW = 31;
inline constexpr QvResultCode QV_RESULT_UNEXPECTED_ERROR = 32;
inline constexpr QvResultCode QV_RESULT_UNEXPECTED_EXCEPTION = 33;
inline constexpr QvResultCode QV_RESULT_UNKNOWN_ERROR = 34;
inline constexpr QvResultCode QV_RESULT_UNSUPPORTED_CONVERSION = 35;
inline constexpr QvResultCode QV_RESULT_OPERATION_PENDING = 36;
inline constexpr QvResultCode QV_RESULT_IMAGE_ERROR = 37;
inline constexpr QvResultCode QV_RESULT_CORRUPTED_IMAGE = 38;
inline constexpr QvResultCode QV_RESULT_MISSING_PACKETS = 39;

// The name of a result code ("QV_RESULT_TIMEOUT" for 30); "Undefined status
// code" for any value above 39. The argument is only read; the texts are static.
QV_EXPORT const char* TavrelStatusMessage(const uint32_t& code);
