// What Qt needs before its application object exists, for the program and for the benchmarks
// alike. Private to platform/ and to code that builds its own Qt application.
#pragma once

namespace qtsetup {

// The user's scale for the widgets, the xcb platform, and native windows only where asked for.
void BeforeApplication();

}  // namespace qtsetup
