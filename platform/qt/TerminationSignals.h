// SIGTERM, SIGINT and SIGHUP end the program as its close box would: any drag ends and its
// frame goes, the settings are saved, the program exits 0. The handler only writes to a pipe;
// the work is done in the event loop. SIGQUIT keeps its default.
#pragma once

namespace termsignals {

// First thing in main: a signal from then on waits in the pipe, however long the start takes.
void Install();
// Once the application object exists: the event loop reads the pipe. A signal that came
// earlier is handled as soon as the loop runs.
void Listen();

}  // namespace termsignals
