#pragma once
// UIDs for new contact items: time-ordered UUIDs (version 7: a millisecond clock, then
// random bits from the kernel). Within one process each UID sorts after the one before,
// so file-name order of the items a store creates is the order of their first save.

#include <string>

namespace contactstore {

// "xxxxxxxx-xxxx-7xxx-yxxx-xxxxxxxxxxxx" in lower-case hex; raises err::FileAccess when the kernel's random source
// fails. Not for concurrent calls: the store runs on the program's one thread.
std::string newUid();

}  // namespace contactstore
