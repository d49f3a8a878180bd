// The clipboard as another program sees it: read through xclip, a separate X client.
#pragma once

#include <array>
#include <cstdint>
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
// Its pixels at 16 bits a channel, and the bits a channel the file itself holds (8 for BMP).
struct DeepImage {
    int width = 0, height = 0;
    int fileBits = 0;
    std::vector<std::array<std::uint16_t, 3>> pixels;  // red, green, blue; row by row
    const std::array<std::uint16_t, 3>& at(int x, int y) const {
        return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
    }
};
std::optional<DeepImage> DecodeDeepImage(const std::string& bytes);

}  // namespace testx
