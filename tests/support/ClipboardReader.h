// The clipboard as another program sees it: read through xclip, a separate X client.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tests/support/Image.h"

namespace testx {

// The bytes the clipboard's owner gives for `target` ("image/png", "TARGETS"); nullopt when
// there is no owner, it does not offer the target, or it does not answer within seconds.
std::optional<std::string> ReadClipboard(const std::string& target);
// The targets offered, one per entry.
std::vector<std::string> ClipboardTargets();
// A PNG or BMP file's pixels as 0x00RRGGBB; nullopt when it does not decode.
std::optional<Image> DecodeImage(const std::string& bytes);

}  // namespace testx
