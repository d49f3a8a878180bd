/*
 * Reads the clipboard by running xclip and collecting its output, and decodes image bytes with Qt
 * into plain pixel arrays. The target list is read the same way as any other target, then split
 * into lines. Failure to read or decode comes back as nullopt, but as an empty list for the
 * targets.
 */
#include "tests/support/ClipboardReader.h"

#include <QByteArray>
#include <QImage>

#include <cstdio>
#include <sstream>

namespace testx {

std::optional<std::string> ReadClipboard(const std::string& target) {
    // The target names come from the tests themselves, so quoting them is enough.
    std::string command = "timeout 10 xclip -selection clipboard -t '" + target + "' -o 2>/dev/null";
    std::FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return std::nullopt;
    std::string bytes;
    char buffer[65536];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) bytes.append(buffer, n);
    // Both a refusal by xclip and a timeout end in a nonzero status; bytes read until then are
    // dropped.
    if (pclose(pipe) != 0) return std::nullopt;
    return bytes;
}

std::vector<std::string> ClipboardTargets() {
    std::vector<std::string> targets;
    std::istringstream in(ReadClipboard("TARGETS").value_or(""));
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) targets.push_back(line);
    return targets;
}

std::optional<Image> DecodeImage(const std::string& bytes) {
    QImage decoded = QImage::fromData(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
    if (decoded.isNull()) return std::nullopt;
    // One known layout for whatever the file held: 32 bits a pixel, with an unused top byte that
    // is masked off below.
    decoded = decoded.convertToFormat(QImage::Format_RGB32);
    Image image{decoded.width(), decoded.height(), {}};
    image.pixels.reserve(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height));
    for (int y = 0; y < image.height; ++y) {
        auto* line = reinterpret_cast<const std::uint32_t*>(decoded.constScanLine(y));
        for (int x = 0; x < image.width; ++x) image.pixels.push_back(line[x] & 0x00FFFFFFu);
    }
    return image;
}

std::optional<DeepImage> DecodeDeepImage(const std::string& bytes) {
    QImage decoded = QImage::fromData(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
    if (decoded.isNull()) return std::nullopt;
    // A PNG says its depth in its header, the byte after the size.
    bool png = bytes.size() > 24 && bytes.compare(1, 3, "PNG") == 0;
    // In a PNG, 8 bytes of signature, 4 of length, 4 of chunk type and 8 of size put the depth at
    // index 24. It is taken from the file because the conversion below makes every image 16 bits a
    // channel.
    DeepImage image{decoded.width(), decoded.height(), png ? static_cast<unsigned char>(bytes[24]) : 8, {}};
    // Widening scales the value: 0x80 in an 8-bit file reads as 0x8080.
    decoded = decoded.convertToFormat(QImage::Format_RGBX64);
    for (int y = 0; y < image.height; ++y) {
        auto* line = reinterpret_cast<const QRgba64*>(decoded.constScanLine(y));
        for (int x = 0; x < image.width; ++x) image.pixels.push_back({line[x].red(), line[x].green(), line[x].blue()});
    }
    return image;
}

}  // namespace testx
