/*
 * Hands shared code the pixel format the X connection reports.
 */
#include "platform/seam/ScreenFormat.h"

#include "platform/x11/XConnection.h"

namespace screenformat {

const PixelFormat& Current() { return xconn::ScreenFormat(); }

}  // namespace screenformat
