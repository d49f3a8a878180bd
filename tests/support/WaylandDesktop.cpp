#include "tests/support/WaylandDesktop.h"

#include <QCoreApplication>
#include <QImage>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "platform/portal/PipeWireStream.h"
#include "platform/portal/ScreenCastPortal.h"
#include "tests/support/XSession.h"

namespace testx {

namespace {

constexpr int kWidth = 1280, kHeight = 1024;

void Sway(const std::string& command) {
    std::string line = "swaymsg -q -- '" + command + "' >/dev/null 2>&1";
    if (std::system(line.c_str()) != 0) throw std::runtime_error("swaymsg failed: " + command);
}

QCoreApplication& App() {
    static int argc = 1;
    static char name[] = "orbisk-tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
    return app ? *app : *QCoreApplication::instance();
}

Image ToImage(const portal::Frame& f) {
    Image img;
    img.width = f.width;
    img.height = f.height;
    img.pixels = f.pixels;
    return img;
}

}  // namespace

struct WaylandDesktop::Cast {
    std::unique_ptr<portal::PipeWireStream> stream;
};

WaylandDesktop::WaylandDesktop() : cast_(std::make_unique<Cast>()) {
    if (!std::getenv("SWAYSOCK")) throw std::runtime_error("not on the Wayland bed (no SWAYSOCK)");
    App();
    portal::CastOffer offer = portal::OpenScreenCast("");
    if (!offer.ok) throw std::runtime_error("no screen cast for the tests: " + offer.error);
    cast_->stream = std::make_unique<portal::PipeWireStream>(offer.pipewireFd, offer.node);
    if (!cast_->stream->WaitForFrame(0, 10000)) throw std::runtime_error("the tests' screen cast sent nothing");
    dir_ = std::filesystem::temp_directory_path() / ("orbisk-wayland-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    // The cursor is drawn into every frame; it hides itself after a moment without motion.
    Sway("seat - hide_cursor 100");
}

WaylandDesktop::~WaylandDesktop() {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
}

void WaylandDesktop::showPatternBackground() {
    QImage img(kWidth, kHeight, QImage::Format_RGB32);
    for (int y = 0; y < kHeight; ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < kWidth; ++x) line[x] = 0xff000000u | XSession::patternPixel(x, y);
    }
    std::string path = dir_ + "/pattern.png";
    if (!img.save(QString::fromStdString(path), "PNG")) throw std::runtime_error("cannot write " + path);
    // Same size as the output and centred: no scaling, every pixel where it is.
    Sway("output HEADLESS-1 background " + path + " center");
    std::chrono::steady_clock::time_point end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < end) {
        Image shown = screen(std::chrono::milliseconds(500));
        if (shown.width == kWidth && shown.at(1, kHeight - 2) == XSession::patternPixel(1, kHeight - 2) &&
            shown.at(kWidth - 2, 1) == XSession::patternPixel(kWidth - 2, 1))
            return;
    }
    throw std::runtime_error("the pattern background did not show");
}

void WaylandDesktop::moveWindow(unsigned long window, int x, int y) {
    Sway("[id=" + std::to_string(window) + "] move absolute position " + std::to_string(x) + " " + std::to_string(y));
}

void WaylandDesktop::movePointer(int x, int y) { Sway("seat - cursor set " + std::to_string(x) + " " + std::to_string(y)); }
void WaylandDesktop::press() { Sway("seat - cursor press button1"); }
void WaylandDesktop::release() { Sway("seat - cursor release button1"); }

Image WaylandDesktop::screen(std::chrono::milliseconds deadline) {
    unsigned seen = cast_->stream->Latest().serial;
    cast_->stream->WaitForFrame(seen, static_cast<int>(deadline.count()));
    return ToImage(cast_->stream->Latest());
}

Image WaylandDesktop::area(int x, int y, int width, int height) {
    Image whole = screen(std::chrono::milliseconds(200));
    Image part{width, height, std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height, 0)};
    for (int row = 0; row < height; ++row)
        for (int col = 0; col < width; ++col)
            if (x + col >= 0 && y + row >= 0 && x + col < whole.width && y + row < whole.height)
                part.pixels[static_cast<std::size_t>(row) * width + col] = whole.at(x + col, y + row);
    return part;
}

Image WaylandDesktop::latestScreen() {
    cast_->stream->WaitForFrame(0, 10000);
    return ToImage(cast_->stream->Latest());
}

}  // namespace testx
