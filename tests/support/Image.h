// A grabbed rectangle of the screen, row by row.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace testx {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;  // 0x00RRGGBB

    // Throws rather than reading a neighbouring row, so a bad coordinate in a test is loud.
    std::uint32_t at(int x, int y) const {
        if (x < 0 || y < 0 || x >= width || y >= height)
            throw std::out_of_range("Image::at outside the image");
        return pixels[static_cast<std::size_t>(y) * width + x];
    }
};

}  // namespace testx
