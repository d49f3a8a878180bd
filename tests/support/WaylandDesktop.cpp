#include "tests/support/WaylandDesktop.h"

#include <QImage>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "tests/support/XSession.h"

namespace testx {

namespace {

void Sway(const std::string& command) {
    std::string line = "swaymsg -q -- '" + command + "' >/dev/null 2>&1";
    if (std::system(line.c_str()) != 0) throw std::runtime_error("swaymsg failed: " + command);
}

struct PipeCloser {
    void operator()(std::FILE* f) const { pclose(f); }
};

// A binary PPM (P6, maxval 255) as grim writes it.
Image ReadPpm(std::FILE* in) {
    int width = 0, height = 0, maxval = 0;
    if (std::fscanf(in, "P6 %d %d %d", &width, &height, &maxval) != 3 || maxval != 255 || width <= 0 ||
        height <= 0 || std::fgetc(in) == EOF)
        throw std::runtime_error("grim gave no picture");
    Image img{width, height, std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height)};
    std::vector<unsigned char> row(static_cast<std::size_t>(width) * 3);
    for (int y = 0; y < height; ++y) {
        if (std::fread(row.data(), 1, row.size(), in) != row.size()) throw std::runtime_error("grim's picture is short");
        for (int x = 0; x < width; ++x)
            img.pixels[static_cast<std::size_t>(y) * width + x] =
                std::uint32_t{row[x * 3]} << 16 | std::uint32_t{row[x * 3 + 1]} << 8 | row[x * 3 + 2];
    }
    return img;
}

}  // namespace

WaylandDesktop::WaylandDesktop() {
    if (!std::getenv("SWAYSOCK")) throw std::runtime_error("not on the Wayland bed (no SWAYSOCK)");
    dir_ = std::filesystem::temp_directory_path() / ("orbisk-wayland-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    // The compositor draws its cursor into the program's frames; it hides after a moment still.
    Sway("seat - hide_cursor 100");
    // After every seat command: applying one takes the virtual device off the seat.
    pointer_ = std::make_unique<VirtualPointer>(kWidth, kHeight);
}

WaylandDesktop::~WaylandDesktop() {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
}

void WaylandDesktop::showPattern(const std::string& output, int x0, int y0, int width, int height) {
    QImage img(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < width; ++x) line[x] = 0xff000000u | XSession::patternPixel(x0 + x, y0 + y);
    }
    std::string path = dir_ + "/pattern-" + output + ".png";
    if (!img.save(QString::fromStdString(path), "PNG")) throw std::runtime_error("cannot write " + path);
    // Same size as the output's pixels and centred: no scaling, every pixel where it is.
    Sway("output " + output + " background " + path + " center");
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    Image shown;
    while (std::chrono::steady_clock::now() < end) {
        shown = outputPixels(output);
        if (shown.width == width && shown.height == height &&
            shown.at(1, height - 2) == XSession::patternPixel(x0 + 1, y0 + height - 2) &&
            shown.at(width - 2, 1) == XSession::patternPixel(x0 + width - 2, y0 + 1))
            return;
    }
    throw std::runtime_error("the pattern background did not show on " + output + ": " + std::to_string(shown.width) +
                             "x" + std::to_string(shown.height) + " shown");
}

void WaylandDesktop::showPatternBackground() { showPattern("HEADLESS-1", 0, 0, kWidth, kHeight); }

std::vector<std::string> WaylandDesktop::outputs() {
    std::unique_ptr<std::FILE, PipeCloser> in(popen("swaymsg -t get_outputs -r", "r"));
    if (!in) throw std::runtime_error("cannot run swaymsg");
    std::string text;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, in.get())) > 0;) text.append(buffer, n);
    std::vector<std::string> names;
    const std::string key = "\"name\": \"";
    for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key, at)) {
        at += key.size();
        names.push_back(text.substr(at, text.find('"', at) - at));
    }
    return names;
}

std::string WaylandDesktop::addOutput(int x, int y, int width, int height, int scale) {
    std::string name;
    if (!spare_.empty()) {
        name = spare_.back();
        spare_.pop_back();
    } else {
        std::vector<std::string> before = outputs();
        Sway("create_output");
        for (const std::string& n : outputs())
            if (std::find(before.begin(), before.end(), n) == before.end()) name = n;
        if (name.empty()) throw std::runtime_error("no new output");
    }
    Sway("output " + name + " enable resolution " + std::to_string(width) + "x" + std::to_string(height) + " position " +
         std::to_string(x) + " " + std::to_string(y) + " scale " + std::to_string(scale));
    // The layout's box only grows: an output given back stays (see the header).
    extent_ = {std::max(extent_.x, x + width / scale), std::max(extent_.y, y + height / scale)};
    showPattern(name, x, y, width, height);
    return name;
}

void WaylandDesktop::giveBackOutput(const std::string& name) {
    Sway("output " + name + " disable");
    spare_.push_back(name);
}

void WaylandDesktop::moveWindow(unsigned long window, int x, int y) {
    Sway("[id=" + std::to_string(window) + "] move absolute position " + std::to_string(x) + " " + std::to_string(y));
}

void WaylandDesktop::control(const std::string& args) {
    const char* bed = std::getenv("ORBISK_BED_CONTROL");
    if (!bed) throw std::runtime_error("the bed has no control (no ORBISK_BED_CONTROL)");
    std::string command = std::string(bed) + " " + args;
    if (std::system(command.c_str()) != 0) throw std::runtime_error("the bed could not " + args);
}

void WaylandDesktop::movePointer(int x, int y) { pointer_->move(x, y, extent_.x, extent_.y); }
void WaylandDesktop::press() { pointer_->press(); }
void WaylandDesktop::release() { pointer_->release(); }

namespace {

Image Grim(const std::string& args) {
    std::string command = "grim -t ppm " + args + " -";
    std::unique_ptr<std::FILE, PipeCloser> in(popen(command.c_str(), "r"));
    if (!in) throw std::runtime_error("cannot run grim");
    return ReadPpm(in.get());
}

}  // namespace

// At scale 1: with a scaled output about, grim would enlarge the rest to its scale.
Image WaylandDesktop::area(int x, int y, int width, int height) {
    Image img = Grim("-s 1 -g '" + std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(width) + "x" +
                     std::to_string(height) + "'");
    if (img.width != width || img.height != height) throw std::runtime_error("grim's picture has another size");
    return img;
}

Image WaylandDesktop::outputPixels(const std::string& output) { return Grim("-o " + output); }

}  // namespace testx
