/*
 * Registers camera creators under their IDs in one table shared by the process, and lets callers
 * walk or search it. Additions take the plug-in that SetLoadingPlugin named on the same thread,
 * and RemovePlugin later finds them by it. Searches resume from a serial instead of an iterator,
 * so entries may come and go between two calls. Callbacks run with the lock held and must not call
 * back into the table.
 */
#include "CameraTypeTable.h"

#include <map>
#include <mutex>
#include <new>

#include "QvResultCode.h"

namespace qv::cam {

namespace {

struct Table {
  std::mutex lock;
  // Null while there are no entries. The lock and the serial counter outlive the map, so a map
  // made again continues the numbering.
  std::unique_ptr<std::multimap<uint32_t, CameraTypeEntry>> entries;
  // Starts at 1 because Next reads 0 as "from the beginning".
  uint64_t nextSerial = 1;
};

// Kept to the end of the process: creators remove their entries while
// libraries unload, in whatever order that happens.
Table& TheTable() {
  static Table* table = new Table;
  return *table;
}

// Initial-exec: libraries loaded by name carry this file too, and the leak
// checker does not reliably walk their dynamic TLS blocks at exit.
thread_local std::shared_ptr<CameraPlugin> t_loading __attribute__((tls_model("initial-exec")));

using Map = std::multimap<uint32_t, CameraTypeEntry>;

// A linear scan, as the map is ordered by ID and not by serial. The caller holds the lock.
Map::iterator Position(Map& map, uint64_t serial) {
  for (auto it = map.begin(); it != map.end(); ++it)
    if (it->second.serial == serial) return it;
  return map.end();
}

}  // namespace

uint32_t CameraTypeTable::Add(uint32_t id, const std::string& name, QvCameraCreator* creator) {
  if (id == 0 || name.empty() || !creator) return QV_RESULT_INVALID_ARGUMENT;
  Table& t = TheTable();
  std::lock_guard<std::mutex> hold(t.lock);
  if (!t.entries) {
    t.entries.reset(new (std::nothrow) Map);
    if (!t.entries) return QV_RESULT_NOT_ENOUGH_MEMORY;
  }
  // After every entry of the same ID.
  t.entries->insert({id, CameraTypeEntry{t.nextSerial++, id, name, creator, t_loading}});
  return QV_RESULT_OK;
}

uint32_t CameraTypeTable::Remove(const QvCameraCreator* creator) {
  Table& t = TheTable();
  std::lock_guard<std::mutex> hold(t.lock);
  if (!t.entries) return QV_RESULT_NOT_FOUND;
  // A creator added under several IDs loses all its entries here.
  const size_t removed = std::erase_if(*t.entries, [&](const auto& e) { return e.second.creator == creator; });
  if (t.entries->empty()) t.entries.reset();
  return removed ? QV_RESULT_OK : QV_RESULT_NOT_FOUND;
}

// Matches by address; null would match the entries added while no plug-in was loading.
void CameraTypeTable::RemovePlugin(const CameraPlugin* plugin) {
  Table& t = TheTable();
  std::lock_guard<std::mutex> hold(t.lock);
  if (!t.entries) return;
  std::erase_if(*t.entries, [&](const auto& e) { return e.second.plugin.get() == plugin; });
  if (t.entries->empty()) t.entries.reset();
}

bool CameraTypeTable::Walk(const std::function<bool(const CameraTypeEntry&)>& visit) {
  Table& t = TheTable();
  std::lock_guard<std::mutex> hold(t.lock);
  if (!t.entries) return false;
  for (const auto& [id, entry] : *t.entries)
    if (visit(entry)) break;
  return true;
}

// With serials 1 and 3 under ID 5 and serial 2 under ID 3, the order is 2, 1, 3, so Next after 2
// looks at 1 first.
bool CameraTypeTable::Next(uint64_t after, const std::function<bool(const CameraTypeEntry&)>& match,
                           CameraTypeEntry& found) {
  Table& t = TheTable();
  std::lock_guard<std::mutex> hold(t.lock);
  if (!t.entries) return false;
  auto it = t.entries->begin();
  if (after != 0) {
    it = Position(*t.entries, after);
    // The entry was removed since the last call: its place is lost, and the search ends.
    if (it == t.entries->end()) return false;
    ++it;
  }
  for (; it != t.entries->end(); ++it) {
    if (match(it->second)) {
      // A copy, so that the caller can use it once the lock is released.
      found = it->second;
      return true;
    }
  }
  return false;
}

bool CameraTypeTable::Find(uint64_t serial, CameraTypeEntry& found) {
  Table& t = TheTable();
  std::lock_guard<std::mutex> hold(t.lock);
  if (!t.entries) return false;
  auto it = Position(*t.entries, serial);
  if (it == t.entries->end()) return false;
  found = it->second;
  return true;
}

// Needs no lock, since the pointer is per thread. It stays in force until set again; an empty
// pointer ends the attribution.
void CameraTypeTable::SetLoadingPlugin(std::shared_ptr<CameraPlugin> plugin) { t_loading = std::move(plugin); }

}  // namespace qv::cam
