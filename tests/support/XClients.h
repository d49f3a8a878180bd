// The X clients of a process, as the X-Resource extension tells them, and the end of one of
// them as xkill gives it: the server closes its connection and frees what it made.
#pragma once

#include <vector>

namespace testx {

// The resource bases of the clients whose process is `pid`; empty without X-Resource.
std::vector<unsigned long> ClientsOf(long pid);
// The resource base of the client whose range holds `resource`; 0 when none does.
unsigned long ClientOf(unsigned long resource);
// The client that made `resource` (any id of its range) is disconnected.
void KillClient(unsigned long resource);

}  // namespace testx
