#pragma once
// One workspace connection for the whole of one operation of the card classes (a deck's Add or
// load, a card's Update or Refresh, a kind collection's Add ...). While an instance lives, every
// workspace connection the library asks for (openWorkspaceConnection: a table collection being
// made, a record's Update, a view reading its rows) is the same one, opened when first asked
// for, at the step where the asker's own would have been, so an unopenable database fails there
// with the same error; it closes once the operation and every collection made in it let go.
// Only how often the database is opened changes, never what is read and written, or the order.
//
// Instances nest: an inner one (an operation the outer one calls, or one a handler starts while
// the outer one yields) shares the outer one's connection. A connection asked for while the
// workspace path differs from the shared connection's is a new one of its own, as outside any
// operation. One thread, as the whole library.

namespace tessadeck {

class SharedWorkspaceConnection {
public:
    SharedWorkspaceConnection();
    ~SharedWorkspaceConnection();
    SharedWorkspaceConnection(const SharedWorkspaceConnection&) = delete;
    SharedWorkspaceConnection& operator=(const SharedWorkspaceConnection&) = delete;
};

}  // namespace tessadeck
