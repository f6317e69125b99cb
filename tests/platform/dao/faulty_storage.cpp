#include "faulty_storage.hpp"

#include <sqlite3.h>

#include <array>
#include <cerrno>
#include <string_view>

namespace daotest {
namespace {

FaultyStorage::Fault armed = FaultyStorage::Fault::None;
int lastError = 0;  // the errno of the last failure made, as the file system reports it
sqlite3_vfs* system = nullptr;
sqlite3_vfs faulty{};
// The system gives a database and its log different method tables: each gets a faulty copy.
struct Methods {
    const sqlite3_io_methods* system = nullptr;
    sqlite3_io_methods faulty{};
};
std::array<Methods, 4> methods;

const sqlite3_io_methods& systemMethodsOf(sqlite3_file* file) {
    for (const Methods& m : methods) {
        if (file->pMethods == &m.faulty) return *m.system;
    }
    return *file->pMethods;
}

bool isWorkspaceFile(std::string_view name) { return name.ends_with(".wks") || name.ends_with("-wal"); }

int fail(int error, int rc) {
    lastError = error;
    errno = error;
    return rc;
}

int faultyRead(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset) {
    if (armed == FaultyStorage::Fault::ReadError) return fail(EIO, SQLITE_IOERR_READ);
    return systemMethodsOf(file).xRead(file, buffer, amount, offset);
}

int faultyWrite(sqlite3_file* file, const void* buffer, int amount, sqlite3_int64 offset) {
    if (armed == FaultyStorage::Fault::DiskFull) return fail(ENOSPC, SQLITE_FULL);
    if (armed == FaultyStorage::Fault::WriteError) return fail(EIO, SQLITE_IOERR_WRITE);
    return systemMethodsOf(file).xWrite(file, buffer, amount, offset);
}

// Opens as the system does, then gives a workspace file the failing reads and writes; every
// other method stays the system's own, on the system's own file object.
int faultyOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
    const int rc = system->xOpen(system, name, file, flags, outFlags);
    if (rc != SQLITE_OK || !file->pMethods || !name || !isWorkspaceFile(name)) return rc;
    for (Methods& m : methods) {
        if (!m.system) {
            m.system = file->pMethods;
            m.faulty = *file->pMethods;
            m.faulty.xRead = faultyRead;
            m.faulty.xWrite = faultyWrite;
        }
        if (m.system == file->pMethods) {
            file->pMethods = &m.faulty;
            break;
        }
    }
    return rc;
}

int faultyLastError(sqlite3_vfs*, int size, char* text) {
    return lastError != 0 ? lastError : system->xGetLastError(system, size, text);
}

}  // namespace

FaultyStorage::FaultyStorage() {
    system = sqlite3_vfs_find(nullptr);
    faulty = *system;
    faulty.pNext = nullptr;
    faulty.zName = "faulty";
    faulty.xOpen = faultyOpen;
    faulty.xGetLastError = faultyLastError;
    sqlite3_vfs_register(&faulty, 1);
}

FaultyStorage::~FaultyStorage() {
    arm(Fault::None);
    sqlite3_vfs_unregister(&faulty);
    sqlite3_vfs_register(system, 1);
}

void FaultyStorage::arm(Fault fault) {
    armed = fault;
    lastError = 0;
}

}  // namespace daotest
