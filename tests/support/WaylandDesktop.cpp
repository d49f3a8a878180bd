/*
 * Gives the tests one set of calls over two kinds of desktop: sway, driven through swaymsg, grim
 * and a virtual pointer, and GNOME, driven through a helper child that takes commands line by
 * line. The constructor chooses by ORBISK_TEST_DESKTOP, and afterwards a set remote_ is what sends
 * a call the GNOME way. Adding and giving back outputs goes through sway alone. Screen pictures
 * arrive as PPM on both, and the pattern counts as shown only once it has been read back from the
 * screen. Files passed between the programs live in dir_, which the destructor removes.
 */
#include "tests/support/WaylandDesktop.h"

#include <QImage>

#include <X11/Xlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "tests/support/XSession.h"

namespace testx {

namespace {

// The shell gets the command in single quotes, so it may hold double quotes and brackets but no
// single quote. Its output is thrown away; the exit status alone tells of failure.
void Sway(const std::string& command) {
    std::string line = "swaymsg -q -- '" + command + "' >/dev/null 2>&1";
    if (std::system(line.c_str()) != 0) throw std::runtime_error("swaymsg failed: " + command);
}

// A stream from popen must be closed with pclose, which also waits for the child. The exit status
// is dropped, so a failed command shows only in what could be read from it.
struct PipeCloser {
    void operator()(std::FILE* f) const { pclose(f); }
};

// A binary PPM (P6, maxval 255) as grim writes it.
Image ReadPpm(std::FILE* in) {
    int width = 0, height = 0, maxval = 0;
    // Exactly one byte separates the header from the pixels, and fgetc takes it. A trailing space
    // in the scanf format would also swallow leading pixel bytes that happen to be whitespace,
    // such as 0x20.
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

Image ReadPpmFile(const std::string& path) {
    // unique_ptr does not call its deleter on null, so a failed fopen can be tested afterwards.
    std::unique_ptr<std::FILE, decltype(&std::fclose)> in(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!in) throw std::runtime_error("no frame in " + path);
    return ReadPpm(in.get());
}

bool OnGnome() {
    const char* desktop = std::getenv("ORBISK_TEST_DESKTOP");
    return desktop && std::string(desktop) == "gnome";
}

// Null, which getenv returns for an unset variable, gives an empty list.
std::vector<std::string> Words(const char* text) {
    std::istringstream in(text ? text : "");
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

struct DisplayCloser {
    void operator()(Display* d) const { XCloseDisplay(d); }
};

// A window that goes away in the middle is the test's business, not a reason to exit.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

// The outputs the bed made (ORBISK_TEST_OUTPUTS, left to right), as sway lays them out.
std::vector<WaylandDesktop::Monitor> SwayOutputs() {
    std::vector<WaylandDesktop::Monitor> monitors;
    std::vector<std::string> names = Words(std::getenv("ORBISK_TEST_OUTPUTS"));
    if (names.empty()) names.push_back("HEADLESS-1");
    for (const std::string& name : names) {
        // jq prints seven numbers for the output, for example "0 0 1920 1080 2 960 540": position,
        // mode in pixels, scale, and size in the layout. The mode goes to width and height, the
        // layout size to xWidth and xHeight. An unknown name prints nothing, so fscanf does not
        // reach 7.
        std::string command = "swaymsg -t get_outputs -r | jq -r '.[] | select(.name == \"" + name +
                              "\") | \"\\(.rect.x) \\(.rect.y) \\(.current_mode.width) \\(.current_mode.height) "
                              "\\(.scale) \\(.rect.width) \\(.rect.height)\"'";
        std::unique_ptr<std::FILE, PipeCloser> in(popen(command.c_str(), "r"));
        WaylandDesktop::Monitor m;
        if (!in || std::fscanf(in.get(), "%d %d %d %d %lf %d %d", &m.x, &m.y, &m.width, &m.height, &m.scale, &m.xWidth,
                               &m.xHeight) != 7)
            throw std::runtime_error("sway does not show the output " + name);
        monitors.push_back(m);
    }
    return monitors;
}

}  // namespace

WaylandDesktop::WaylandDesktop() {
    // The process id keeps test programs that run at the same time out of each other's files.
    dir_ = std::filesystem::temp_directory_path() / ("orbisk-wayland-" + std::to_string(::getpid()));
    if (OnGnome()) {
        std::filesystem::create_directories(dir_);
        // Has to come first: the monitor list is asked of the helper.
        startRemote();
        for (const std::string& line : remote_->ask("monitors")) {
            Monitor m;
            std::istringstream(line) >> m.x >> m.y >> m.width >> m.height >> m.scale;
            // The helper reports one size for each monitor, so it serves as the X size too.
            m.xWidth = m.width;
            m.xHeight = m.height;
            monitors_.push_back(m);
        }
        return;
    }
    if (!std::getenv("SWAYSOCK")) throw std::runtime_error("not on the Wayland bed (no SWAYSOCK)");
    std::filesystem::create_directories(dir_);
    monitors_ = SwayOutputs();
    // The compositor draws its cursor into the program's frames; it hides after a moment still.
    Sway("seat - hide_cursor 100");
    // After every seat command: applying one takes the virtual device off the seat.
    pointer_ = std::make_unique<VirtualPointer>(kWidth, kHeight);
}

// Also called to replace a running helper: the new LineChild is constructed before the assignment
// destroys the old one.
void WaylandDesktop::startRemote() {
    std::vector<std::string> argv{ORBISK_MUTTER_REMOTE};
    for (const std::string& c : Words(std::getenv("ORBISK_TEST_MONITORS"))) argv.push_back(c);
    remote_ = std::make_unique<LineChild>(argv);
}

WaylandDesktop::~WaylandDesktop() {
    // With an error code remove_all reports a failure there instead of throwing out of the
    // destructor.
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
}

std::vector<WaylandDesktop::Monitor> WaylandDesktop::monitors() const { return monitors_; }

// (x0, y0) is the pattern coordinate of the output's top left pixel, so that neighbouring outputs
// can continue one pattern. Returns only when the output shows it.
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
    // Polls without a sleep, since each turn runs grim and waits for it. The size is compared
    // first, which keeps at() inside the picture; then one pixel near the bottom left and one near
    // the top right stand for the whole. If grim gives no picture, the exception ends the wait at
    // once.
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

void WaylandDesktop::showPatternBackground() {
    // pattern_ keeps the child between calls, so a second call starts no other window and just
    // checks the screen again.
    if (remote_) {
        // A full-screen window of its own on every monitor.
        if (!pattern_) pattern_ = std::make_unique<LineChild>(std::vector<std::string>{ORBISK_PATTERN_WINDOW});
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < end) {
            // Every monitor must show the pattern in the same pass; one that was right in an
            // earlier pass is looked at again.
            bool all = true;
            for (const Monitor& m : monitors_) {
                Image shown = area(m.x, m.y, m.width, m.height);
                all = all && shown.at(1, m.height - 2) == XSession::patternPixel(m.x + 1, m.y + m.height - 2) &&
                      shown.at(m.width - 2, 1) == XSession::patternPixel(m.x + m.width - 2, m.y + 1);
            }
            if (all) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        throw std::runtime_error("the pattern background did not show");
    }
    // Paints just the first output; the ones added later get their pattern in addOutput.
    showPattern("HEADLESS-1", 0, 0, kWidth, kHeight);
}

std::vector<std::string> WaylandDesktop::outputs() {
    std::unique_ptr<std::FILE, PipeCloser> in(popen("swaymsg -t get_outputs -r", "r"));
    if (!in) throw std::runtime_error("cannot run swaymsg");
    std::string text;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, in.get())) > 0;) text.append(buffer, n);
    std::vector<std::string> names;
    // The JSON is searched as text, not parsed, so the spacing must match exactly. After the key
    // is skipped, `at` stands on the value, which runs to the next quote: "name": "HEADLESS-2"
    // gives HEADLESS-2.
    const std::string key = "\"name\": \"";
    for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key, at)) {
        at += key.size();
        names.push_back(text.substr(at, text.find('"', at) - at));
    }
    return names;
}

// Takes the output given back last, if there is one, before creating another. The name of a new
// one is found by comparing the lists from before and after, since the Sway helper discards
// swaymsg's answer.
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
    // The resolution is in pixels but the position is in layout units: 1920 pixels at scale 2 and
    // x = 1280 end at 1280 + 960 = 2240, which is what extent_ records.
    Sway("output " + name + " enable resolution " + std::to_string(width) + "x" + std::to_string(height) + " position " +
         std::to_string(x) + " " + std::to_string(y) + " scale " + std::to_string(scale));
    // The layout's box only grows: an output given back stays (see the header).
    extent_ = {std::max(extent_.x, x + width / scale), std::max(extent_.y, y + height / scale)};
    showPattern(name, x, y, width, height);
    return name;
}

// Only disabled, and its name kept so that addOutput can enable it again with a new mode and
// place.
void WaylandDesktop::giveBackOutput(const std::string& name) {
    Sway("output " + name + " disable");
    spare_.push_back(name);
}

void WaylandDesktop::moveWindow(unsigned long window, int x, int y) {
    if (remote_) return moveGnomeWindow(window, x, y);
    Sway("[id=" + std::to_string(window) + "] move absolute position " + std::to_string(x) + " " + std::to_string(y));
}

// The window manager places the frame where the client asked to be, so the client lands a title
// bar lower: ask once, see where it went, and ask again by that much less.
void WaylandDesktop::moveGnomeWindow(unsigned long window, int x, int y) {
    std::unique_ptr<Display, DisplayCloser> display(XOpenDisplay(nullptr));
    if (!display) throw std::runtime_error("no X display");
    // Set before any request names the window, because Xlib's default handler ends the process on
    // an error. The handler is process-wide and stays set after the return.
    XSetErrorHandler(IgnoreXError);
    auto clientAt = [&] {
        int cx = 0, cy = 0;
        ::Window child = 0;
        // Where the client's own top left corner is on the root, not the frame's.
        XTranslateCoordinates(display.get(), window, DefaultRootWindow(display.get()), 0, 0, &cx, &cy, &child);
        return std::pair{cx, cy};
    };
    // Waits up to a second for the window to leave `from`, and returns where it is then, moved or
    // not.
    auto settle = [&](std::pair<int, int> from) {
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        std::pair<int, int> at = clientAt();
        while (at == from && std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            at = clientAt();
        }
        return at;
    };
    std::pair<int, int> before = clientAt();
    // Without this, settle would wait its full second for a move that never comes.
    if (before == std::pair{x, y}) return;
    XMoveWindow(display.get(), window, x, y);
    XSync(display.get(), False);
    std::pair<int, int> at = settle(before);
    if (at == std::pair{x, y}) return;
    // Asked for y = 100 and landed at 137, the window is now asked for 2 * 100 - 137 = 63, so the
    // same offset of 37 brings it to 100.
    XMoveWindow(display.get(), window, 2 * x - at.first, 2 * y - at.second);
    XSync(display.get(), False);
    // Gives the second move time to happen; the position it reaches is not checked.
    settle(at);
}

void WaylandDesktop::control(const std::string& args) {
    const char* bed = std::getenv("ORBISK_BED_CONTROL");
    if (!bed) throw std::runtime_error("the bed has no control (no ORBISK_BED_CONTROL)");
    std::string command = std::string(bed) + " " + args;
    // A failure throws here, so the helper is restarted only after PipeWire did start.
    if (std::system(command.c_str()) != 0) throw std::runtime_error("the bed could not " + args);
    // mutter's streams to the helper died with PipeWire: it starts again on the new one.
    if (remote_ && args == "start-pipewire") startRemote();
}

// The virtual pointer is told the present extent with each move, as addOutput may have enlarged
// it; the helper needs only the position.
void WaylandDesktop::movePointer(int x, int y) {
    if (remote_) remote_->ask("move " + std::to_string(x) + " " + std::to_string(y));
    else pointer_->move(x, y, extent_.x, extent_.y);
}
void WaylandDesktop::press() {
    if (remote_) remote_->ask("press");
    else pointer_->press();
}
void WaylandDesktop::release() {
    if (remote_) remote_->ask("release");
    else pointer_->release();
}

namespace {

// The final "-" makes grim write to its standard output, which is the pipe read here.
Image Grim(const std::string& args) {
    std::string command = "grim -t ppm " + args + " -";
    std::unique_ptr<std::FILE, PipeCloser> in(popen(command.c_str(), "r"));
    if (!in) throw std::runtime_error("cannot run grim");
    return ReadPpm(in.get());
}

}  // namespace

// At scale 1: with a scaled output about, grim would enlarge the rest to its scale.
Image WaylandDesktop::area(int x, int y, int width, int height) {
    if (remote_) {
        std::string path = dir_ + "/frame.ppm";
        // Each call writes the same file, so it must be read before the next frame is asked for.
        remote_->ask("frame " + path + " " + std::to_string(x) + " " + std::to_string(y) + " " +
                     std::to_string(width) + " " + std::to_string(height));
        return ReadPpmFile(path);
    }
    Image img = Grim("-s 1 -g '" + std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(width) + "x" +
                     std::to_string(height) + "'");
    if (img.width != width || img.height != height) throw std::runtime_error("grim's picture has another size");
    return img;
}

// Without -s, so a scaled output comes in its own pixels, the size showPattern waits for.
Image WaylandDesktop::outputPixels(const std::string& output) { return Grim("-o " + output); }

}  // namespace testx
