// The default handling of a control that a program object is bound to: what the control
// itself does with the message. Private to platform/.
#pragma once

#include "platform/Types.h"

struct WindowImpl;

namespace controlproc {

LRESULT Default(WindowImpl* control, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace controlproc
