/*
 * Base for managers whose blocks need no mapping; 0 means success.
 */
#include "QvMemoryManager.h"

QvMemoryManager::~QvMemoryManager() = default;

uint32_t QvMemoryManager::Lock(uint8_t*&, bool, DriverSharedMemory*) { return 0; }

uint32_t QvMemoryManager::Unlock(uint8_t*&, bool, const DriverSharedMemory*) { return 0; }
