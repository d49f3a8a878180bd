// SIGTERM, SIGINT and SIGHUP end the program as its close box would: any drag ends and its
// frame goes, the settings are saved, the program exits 0. The handler only writes to a pipe;
// the work is done in the event loop. SIGQUIT keeps its default.
#pragma once

namespace termsignals {

// Once the application object exists.
void Install();

}  // namespace termsignals
