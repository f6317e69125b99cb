#pragma once
// Storage that fails on request, to see what the workspace says when its disk fills up or
// fails: while a FaultyStorage lives, SQLite's default file system is the system's own with
// reads or writes of the workspace's files (the file itself and its write-ahead log; names
// ending in ".wks" or "-wal") failing as they would on a full or failing disk, once armed.
// Files opened before it was made keep the system's file system.

namespace daotest {

class FaultyStorage {
public:
    enum class Fault {
        None,
        DiskFull,    // writes fail as on a full disk (SQLITE_FULL)
        WriteError,  // writes fail with EIO (SQLITE_IOERR_WRITE)
        ReadError,   // reads fail with EIO (SQLITE_IOERR_READ)
    };

    FaultyStorage();
    ~FaultyStorage();
    FaultyStorage(const FaultyStorage&) = delete;
    FaultyStorage& operator=(const FaultyStorage&) = delete;

    void arm(Fault fault);
};

}  // namespace daotest
