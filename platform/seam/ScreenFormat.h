// The screen's pixel layout, for the backends that turn the layer's bitmaps into pictures of
// their own. Private to platform/.
#pragma once

class PixelFormat;

namespace screenformat {

// Once the display is open.
const PixelFormat& Current();

}  // namespace screenformat
