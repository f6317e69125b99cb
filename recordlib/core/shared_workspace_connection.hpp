#pragma once
// One workspace connection for the whole of one operation of the card classes (a deck's Add or
// load, a card's Update or Refresh, a kind collection's Add ...). While an instance lives, every
// workspace connection the library asks for (openWorkspaceConnection: a table collection being
// made, a record's Update, a view reading its rows) is one and the same. It is opened when first
// asked for, at the very step where a connection of the asker's own would have been opened, so
// an unopenable database fails at that step with the same error; it closes once the operation
// and every collection made in it have let go. What is read and written, and in which order,
// does not change: only how often the database is opened.
//
// Instances nest: an inner one (an operation the outer one calls, or one that a handler starts
// while the outer one yields) shares the outer one's connection. A connection asked for while
// the workspace path is another than the one the shared connection was opened on is a new one
// of its own, as outside any operation. One thread, as the whole library.

namespace tessadeck {

class SharedWorkspaceConnection {
public:
    SharedWorkspaceConnection();
    ~SharedWorkspaceConnection();
    SharedWorkspaceConnection(const SharedWorkspaceConnection&) = delete;
    SharedWorkspaceConnection& operator=(const SharedWorkspaceConnection&) = delete;
};

}  // namespace tessadeck
