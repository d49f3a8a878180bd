// Dragging the focus point and following the pointer, through the real window with XTest
// input. The screen must never keep a mark of the frame once a drag is over.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/CompositorBed.h"
#include "tests/support/MagnifierSession.h"
#include "tests/support/Messages.h"
#include "tests/support/ScreenTest.h"
#include "tests/support/ScreenModel.h"
#include "tests/support/PaintedWindow.h"
#include "tests/support/RepaintingWindow.h"
#include "tests/support/Scribbler.h"
#include "tests/support/XClients.h"
#include "tests/support/XSession.h"

using testx::Area;
using testx::Geometry;
using testx::MagnifierSession;

namespace {

using TrackingTest = testx::ScreenTest;

std::string Ini(int factor, bool autoUpdate, bool noMouse, bool crosshair = true, bool grid = false) {
    std::ostringstream s;
    s << "[Settings]\nMagnify=" << factor << "\nAutoUpdate=" << autoUpdate << "\nNoMouse=" << noMouse
      << "\nCrosshair=" << crosshair << "\nGrid=" << grid << "\n";
    return s.str();
}

Area AreaOf(const Geometry& g) { return {g.x, g.y, g.width, g.height}; }

Area AreaOf(const testx::PaintedWindow& w) { return {w.x, w.y, w.width, w.height}; }

// What the screen shows outside the magnifier: the root pattern, under the other clients'
// windows in their colours, the later ones on top.
using Others = std::vector<std::unique_ptr<testx::PaintedWindow>>;

// The screen outside `spared` shows what the other clients show and nothing else.
bool ScreenClean(testx::XSession& x, const Area& spared, std::string* where, const Others& others = {}) {
    std::vector<testx::Painted> painted;
    for (const auto& o : others) painted.push_back({AreaOf(*o), o->rgb});
    testx::Image screen = x.grabRoot(0, 0, x.screenWidth(), x.screenHeight());
    return testx::SameOutside(screen, testx::ExpectedScreen(x, painted), spared, where);
}

// A tick's frame flashes on the screen between its draw and its erase, and other clients
// repaint what a repair exposed when they get to it; only a mark that stays is left behind.
bool ScreenStaysClean(testx::XSession& x, const Area& spared, std::string* where, const Others& others = {}) {
    return x.waitUntil([&] { return ScreenClean(x, spared, where, others); }, std::chrono::seconds(3));
}

// While a drag holds its frame, on the root pattern: every pixel outside the magnifier's
// window shows the pattern, inverted where the current frame is and nowhere else, also where
// another client repainted under an earlier frame.
bool ScreenShowsOnlyTheHeldFrame(testx::XSession& x, const Area& frame, bool crosshair, const Area& window,
                                 std::string* where) {
    return x.waitUntil([&] {
        testx::Image screen = x.grabRoot(0, 0, x.screenWidth(), x.screenHeight());
        for (int y = 0; y < screen.height; ++y)
            for (int px = 0; px < screen.width; ++px) {
                if (window.contains(px, y)) continue;
                std::uint32_t rgb = testx::XSession::patternPixel(px, y);
                bool inverted = testx::FrameInversions(frame, crosshair, px, y) % 2 == 1;
                if (screen.at(px, y) != (inverted ? x.shownInverted(rgb) : x.shown(rgb))) {
                    *where = (inverted ? "frame wrong at " : "mark at ") + std::to_string(px) + "," + std::to_string(y);
                    return false;
                }
            }
        return true;
    }, std::chrono::seconds(3));
}

// The program's two X clients: the toolkit's, which made its windows, and the layer's own.
struct Connections {
    unsigned long toolkit = 0, layer = 0;
};

Connections ConnectionsOf(MagnifierSession& m) {
    Connections c;
    const unsigned long toolkit = testx::ClientOf(m.top());
    for (unsigned long base : testx::ClientsOf(m.process().pid())) (base == toolkit ? c.toolkit : c.layer) = base;
    return c;
}

// The client area shows the zoom of the last capture. With auto update the program may
// capture again while the test looks, so any capture from just before to just after the look
// will do. Captures that saw the magnifier's own window or another client's show what the
// model does not know, so they are not checked.
bool ShowsLastCapture(MagnifierSession& m, const Area& window, const Others& others,
                      const std::string& ini, int factor, std::string* why) {
    bool grid = testx::IniValue(ini, "Grid") == "1";
    std::size_t before = m.grabs().size();
    testx::Image shown = m.grabClient();
    std::vector<Area> grabs = m.grabs();
    Geometry client = m.clientGeometry();
    if (before == 0) return true;
    std::vector<Area> unknown{window};
    for (const auto& o : others) {
        if (AreaOf(*o).intersects(AreaOf(client))) return true;  // covers what the window shows
        unknown.push_back(AreaOf(*o));
    }
    for (std::size_t i = before - 1; i < grabs.size(); ++i) {
        if (grabs[i].width != client.width || grabs[i].height != client.height) return true;
        for (const Area& u : unknown)
            if (grabs[i].intersects(u)) return true;
    }
    for (std::size_t i = before - 1; i < grabs.size(); ++i)
        if (testx::CountMismatches(shown, testx::ZoomedView(testx::ScreenTest::X(), grabs[i], factor, true, grid), why) == 0) return true;
    *why = "the window does not show the last capture: " + *why;
    return false;
}

struct Rng {
    std::mt19937 engine;
    int in(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(engine); }
    bool chance(int percent) { return in(0, 99) < percent; }
};

unsigned SeedFromEnvironment(unsigned fallback) {
    const char* s = std::getenv("ORBISK_TRACKING_SEED");
    return s && *s ? static_cast<unsigned>(std::strtoul(s, nullptr, 10)) : fallback;
}

// Moves the magnifier's window, frame and all, as another client would, and waits until the
// window manager has placed it there (or as near as the screen lets it); false if it never moves.
[[nodiscard]] bool MoveFrameTo(MagnifierSession& m, int x, int y) {
    unsigned long frame = testx::ScreenTest::X().topLevelOf(m.top());
    Geometry before = testx::ScreenTest::X().geometry(frame);
    testx::ScreenTest::X().moveWindow(m.top(), x, y);
    return m.waitFor([&] {
        Geometry now = testx::ScreenTest::X().geometry(frame);
        return (now.x == x && now.y == y) || now.x != before.x || now.y != before.y;
    }, std::chrono::seconds(2));
}

// Whether the program's last WM_SIZE gave the client the size it has now.
bool SawSize(MagnifierSession& m, const Geometry& client) {
    std::vector<std::string> sizes = m.messages(kWmSize);
    // Appended, not prefixed: GCC 12 at -O3 warns falsely of an overlap in a prefix's insert.
    std::string size = " ";
    size += std::to_string(client.height << 16 | client.width);
    return !sizes.empty() && sizes.back().ends_with(size);
}

class RandomSession {
public:
    RandomSession(testx::XSession& x, unsigned seed) : x_(x), rng_{std::mt19937(seed)} {
        factor_ = rng_.in(1, 8);
        ini_ = Ini(factor_, rng_.chance(50), rng_.chance(50), rng_.chance(70), rng_.chance(50));
        log_ << "settings " << ini_;
        launch();
    }

    // Ends a drag in progress, so the last look sees the screen with no drag; then the program
    // ends by its close box, which must leave the screen as clean.
    void finish() {
        release();
        check();
        if (::testing::Test::HasFatalFailure()) return;
        endBy("close", [&] { x_.closeWindow(m_->top()); });
    }

    void step() {
        using Action = void (RandomSession::*)();
        struct Entry {
            int weight;
            Action action;
        };
        static const Entry table[] = {
            {15, &RandomSession::press},
            {38, &RandomSession::move},
            {15, &RandomSession::release},
            {5, &RandomSession::tick},
            {5, &RandomSession::resize},
            {3, &RandomSession::toggleAutoUpdate},
            {2, &RandomSession::toggleNoMouse},
            {4, &RandomSession::minimise},
            {4, &RandomSession::restore},
            {1, &RandomSession::closeRequest},
            {1, &RandomSession::closeKey},
            {1, &RandomSession::terminate},
            {1, &RandomSession::interrupt},
            {1, &RandomSession::hangUp},
            {2, &RandomSession::unmapAndRemap},
            {2, &RandomSession::switchWorkspace},
            {1, &RandomSession::replaceWindowManager},
            {1, &RandomSession::killWindowManager},
            {4, &RandomSession::windowOverTheFrame},
            {2, &RandomSession::toggleAnimatedWindow},
            {4, &RandomSession::ownWindowOverTheFrame},
            {6, &RandomSession::repaintUnderTheHeldFrame},
            {2, &RandomSession::compositorStoppedMidDrag},
            {1, &RandomSession::connectionKilled},
        };
        int total = 0;
        for (const Entry& e : table) total += e.weight;
        int pick = rng_.in(0, total - 1);
        for (const Entry& e : table) {
            if (pick < e.weight) {
                (this->*e.action)();
                break;
            }
            pick -= e.weight;
        }
        if (::testing::Test::HasFatalFailure()) return;
        check();
    }

private:
    void launch() {
        m_ = std::make_unique<MagnifierSession>(x_, ini_);
        m_->start();
        dragging_ = false;
        iconic_ = false;
    }

    Area magnifierArea() { return iconic_ ? Area{} : AreaOf(x_.geometry(x_.topLevelOf(m_->top()))); }

    void check() {
        ASSERT_TRUE(m_->sync()) << log_.str();
        if (dragging_) return;
        Area window = magnifierArea();
        std::string why;
        ASSERT_TRUE(ScreenStaysClean(x_, window, &why, others_)) << why << "\n" << log_.str();
        if (!iconic_) {
            ASSERT_TRUE(ShowsLastCapture(*m_, window, others_, ini_, factor_, &why)) << why << "\n" << log_.str();
        }
    }

    // The drag ends when the grab goes with the window; the test's button comes up after.
    void expectDragLost(std::size_t lostBefore) {
        if (!dragging_) return;
        ASSERT_TRUE(m_->waitFor([&] { return m_->messages(kWmCaptureChanged).size() > lostBefore; })) << log_.str();
        x_.buttonUp();
        dragEnded();
    }

    void dragEnded() { dragging_ = false; }

    void press() {
        if (dragging_ || iconic_) return;
        Geometry c = m_->clientGeometry();
        int px = c.x + rng_.in(0, c.width - 1), py = c.y + rng_.in(0, c.height - 1);
        log_ << "press " << px << "," << py << "\n";
        x_.movePointer(px, py);
        x_.buttonDown();
        dragging_ = true;
    }

    void move() {
        int w = x_.screenWidth(), h = x_.screenHeight();
        int px = rng_.in(0, w - 1), py = rng_.in(0, h - 1);
        if (rng_.chance(30)) {  // into a corner, or as near as the test's aim lands
            px = rng_.chance(50) ? rng_.in(0, 3) : w - 1 - rng_.in(0, 3);
            py = rng_.chance(50) ? rng_.in(0, 3) : h - 1 - rng_.in(0, 3);
        } else if (!iconic_ && rng_.chance(30)) {  // over the window itself
            Geometry c = m_->clientGeometry();
            px = c.x + rng_.in(0, c.width - 1), py = c.y + rng_.in(0, c.height - 1);
        }
        log_ << "move " << px << "," << py << "\n";
        x_.movePointer(px, py);
    }

    void release() {
        if (!dragging_) return;
        log_ << "release\n";
        x_.buttonUp();
        dragEnded();
    }

    void tick() {
        log_ << "tick\n";
        std::size_t ticks = m_->messages(kWmTimer).size();
        ASSERT_TRUE(m_->waitFor([&] { return m_->messages(kWmTimer).size() >= ticks + 2; })) << log_.str();
    }

    void resize() {
        if (dragging_ || iconic_) return;
        int w = rng_.in(120, 480), h = rng_.in(90, 360);
        log_ << "resize " << w << "x" << h << "\n";
        Geometry top = x_.geometry(m_->top()), c = m_->clientGeometry();
        x_.resizeClient(m_->top(), top.width + (w - c.width), top.height + (h - c.height));
        // The window manager may settle on another size; what counts is that the program has
        // seen the size the window took.
        ASSERT_TRUE(m_->waitFor([&] {
            Geometry now = m_->clientGeometry();
            bool changed = now.width != c.width || now.height != c.height;
            return (now.width == w && now.height == h) || (changed && SawSize(*m_, now));
        }, std::chrono::seconds(2))) << log_.str();
    }

    // Keys reach the focused window, so the user gives the magnifier the focus first when it
    // lost it (a window manager that took over focuses nothing).
    void focus() {
        auto focused = [&] {
            unsigned long f = x_.inputFocus();
            return f > 1 && x_.topLevelOf(f) == x_.topLevelOf(m_->top());  // not None, not PointerRoot
        };
        if (focused() || !x_.windowManagerRunning()) return;
        log_ << "focus\n";
        x_.restore(m_->top());
        ASSERT_TRUE(m_->waitFor(focused)) << log_.str();
    }

    // Through the View menu. Opened during a drag, the menu takes the grab: the drag ends.
    void toggleAutoUpdate() {
        if (iconic_) return;
        focus();
        if (::testing::Test::HasFatalFailure()) return;
        log_ << "toggle auto update\n";
        std::size_t lost = m_->messages(kWmCaptureChanged).size();
        x_.keyTap("v", {"Alt_L"});
        expectDragLost(lost);
        if (::testing::Test::HasFatalFailure()) return;
        x_.keyTap("a");
    }

    // Through the Preferences dialog: its fourth control.
    void toggleNoMouse() {
        if (iconic_ || dragging_) return;
        focus();
        if (::testing::Test::HasFatalFailure()) return;
        log_ << "toggle NoMouse\n";
        x_.keyTap("e", {"Alt_L"});
        x_.keyTap("p");
        // Typed before the dialog has the focus, the keys would go to the magnifier, and the dialog
        // would stay up over the screen.
        const unsigned long dialog = m_->waitForDialog("Orbisk Preferences");
        ASSERT_NE(dialog, 0u) << log_.str();
        for (const char* key : {"Tab", "Tab", "Tab", "space", "Return"}) x_.keyTap(key);
        ASSERT_TRUE(m_->waitFor([&] { return !x_.geometry(dialog).mapped; })) << log_.str();
    }

    void minimise() {
        if (iconic_) return;
        log_ << "minimise\n";
        std::size_t lost = m_->messages(kWmCaptureChanged).size();
        x_.iconify(m_->top());
        ASSERT_TRUE(m_->waitFor([&] { return !x_.geometry(m_->top()).mapped; })) << log_.str();
        iconic_ = true;
        expectDragLost(lost);
    }

    void restore() {
        if (!iconic_) return;
        log_ << "restore\n";
        x_.restore(m_->top());
        ASSERT_TRUE(m_->waitFor([&] { return x_.geometry(m_->client()).mapped; })) << log_.str();
        iconic_ = false;
    }

    // The program ends, by a close request or a signal, in a drag or not: it exits 0 with its
    // settings saved and leaves the screen as the other clients show it. Then it starts again.
    template <class End>
    void endBy(const char* how, End end) {
        log_ << how << (dragging_ ? " during a drag" : "") << "\n";
        end();
        std::optional<int> status = m_->process().waitExit(std::chrono::seconds(10));
        ASSERT_TRUE(status.has_value()) << how << ": still running\n" << log_.str();
        EXPECT_EQ(*status, 0) << how << "\n" << log_.str();
        std::string ini = m_->readIni();
        for (const char* key : {"Crosshair", "CenterZoom", "Magnify", "NoMouse", "Grid", "AutoUpdate", "OnTop"})
            EXPECT_NE(testx::IniValue(ini, key), "") << how << ": " << key << " saved in\n" << ini << log_.str();
        x_.buttonUp();
        dragging_ = false;
        std::string why;
        ASSERT_TRUE(ScreenStaysClean(x_, Area{}, &why, others_)) << how << ": " << why << "\n" << log_.str();
    }

    void closeRequest() {
        if (iconic_) return;
        endBy("close request", [&] { x_.closeWindow(m_->top()); });
        if (!::testing::Test::HasFatalFailure()) launch();
    }

    // The window manager's close key, typed to the focused magnifier.
    void closeKey() {
        if (iconic_ || !x_.windowManagerRunning()) return;
        focus();
        if (::testing::Test::HasFatalFailure()) return;
        endBy("Alt+F4", [&] { x_.keyTap("F4", {"Alt_L"}); });
        if (!::testing::Test::HasFatalFailure()) launch();
    }

    void endBySignal(int signal, const char* name) {
        endBy(name, [&] { ::kill(m_->process().pid(), signal); });
        if (!::testing::Test::HasFatalFailure()) launch();
    }
    void terminate() { endBySignal(SIGTERM, "SIGTERM"); }
    void interrupt() { endBySignal(SIGINT, "SIGINT"); }
    void hangUp() { endBySignal(SIGHUP, "SIGHUP"); }

    void unmapAndRemap() {
        if (iconic_) return;
        log_ << "unmap and remap\n";
        std::size_t lost = m_->messages(kWmCaptureChanged).size();
        x_.unmapWindow(m_->top());
        ASSERT_TRUE(m_->waitFor([&] { return !x_.geometry(m_->client()).mapped; })) << log_.str();
        expectDragLost(lost);
        if (::testing::Test::HasFatalFailure()) return;
        x_.mapWindow(m_->top());
        ASSERT_TRUE(m_->waitFor([&] { return x_.geometry(m_->client()).mapped; })) << log_.str();
    }

    void switchWorkspace() {
        if (iconic_ || !x_.windowManagerRunning()) return;
        log_ << "workspace switch\n";
        std::size_t lost = m_->messages(kWmCaptureChanged).size();
        x_.switchDesktop(1);
        ASSERT_TRUE(m_->waitFor([&] { return !x_.geometry(m_->client()).mapped; })) << log_.str();
        expectDragLost(lost);
        if (::testing::Test::HasFatalFailure()) return;
        x_.switchDesktop(0);
        ASSERT_TRUE(m_->waitFor([&] { return x_.geometry(m_->client()).mapped; })) << log_.str();
    }

    // The window is reparented to a new frame, which unmaps it for a moment: a drag ends.
    void replaceWindowManager() {
        if (iconic_) return;
        log_ << "window manager replaced\n";
        std::size_t lost = m_->messages(kWmCaptureChanged).size();
        ASSERT_TRUE(x_.replaceWindowManager()) << log_.str();
        ASSERT_TRUE(m_->waitFor([&] { return x_.geometry(m_->client()).mapped && x_.topLevelOf(m_->top()) != m_->top(); }))
            << log_.str();
        expectDragLost(lost);
    }

    // The window manager dies: the server takes the window out of the dead frame, unmapping
    // it for a moment, and a drag ends. Then the window manager comes back.
    void killWindowManager() {
        if (iconic_) return;
        log_ << "window manager killed\n";
        std::size_t lost = m_->messages(kWmCaptureChanged).size();
        std::vector<std::string> command;
        ASSERT_TRUE(x_.killWindowManager(&command)) << log_.str();
        ASSERT_TRUE(m_->waitFor([&] { return x_.geometry(m_->client()).mapped && x_.topLevelOf(m_->top()) == m_->top(); }))
            << log_.str();
        expectDragLost(lost);
        if (::testing::Test::HasFatalFailure()) return;
        check();
        if (::testing::Test::HasFatalFailure()) return;
        ASSERT_TRUE(x_.restartWindowManager(command)) << log_.str();
        ASSERT_TRUE(m_->waitFor([&] { return x_.geometry(m_->client()).mapped && x_.topLevelOf(m_->top()) != m_->top(); }))
            << log_.str();
    }

    // Where the drag's frame is now, off the magnifier's window; empty when there is none.
    Area currentFrame() {
        if (!dragging_ || m_->grabs().empty()) return {};
        return m_->grabs().back();
    }

    // A window of another program over a corner of the frame, and gone again: the screen
    // under it is repainted without the frame.
    void windowOverTheFrame() {
        Area frame = currentFrame();
        if (frame.width == 0) return;
        Area over{std::max(0, frame.x - 12), std::max(0, frame.y - 12), 40, 40};
        if (over.intersects(magnifierArea())) return;
        log_ << "window over the frame at " << over.x << "," << over.y << "\n";
        testx::PaintedWindow w(over.x, over.y, over.width, over.height, 0x30A050, false);
    }

    // Another program repainting its window all the time; the frame crosses it or not.
    void toggleAnimatedWindow() {
        if (!others_.empty()) {
            log_ << "animated window closed\n";
            others_.clear();
            return;
        }
        Area a{rng_.in(0, x_.screenWidth() - 200), rng_.in(0, x_.screenHeight() - 150), 200, 150};
        if (a.intersects(magnifierArea())) return;
        log_ << "animated window at " << a.x << "," << a.y << "\n";
        others_.push_back(std::make_unique<testx::PaintedWindow>(a.x, a.y, a.width, a.height, 0xC04080, true));
    }

    // The magnifier's window dragged by another client over its own frame, and back.
    void ownWindowOverTheFrame() {
        Area frame = currentFrame();
        if (frame.width == 0 || iconic_) return;
        Geometry before = x_.geometry(x_.topLevelOf(m_->top()));
        int toX = std::max(0, frame.x - 30), toY = std::max(0, frame.y - 30);
        log_ << "own window over the frame at " << toX << "," << toY << "\n";
        ASSERT_TRUE(MoveFrameTo(*m_, toX, toY)) << log_.str();
        ASSERT_TRUE(m_->sync()) << log_.str();
        ASSERT_TRUE(MoveFrameTo(*m_, before.x, before.y)) << log_.str();
    }

    // A press, and a move that draws the frame, unless a drag is on already.
    void startDrag() {
        if (dragging_) return;
        press();
        move();
        ASSERT_TRUE(m_->sync()) << log_.str();
    }

    // Another program's window under the held frame: mapped over it, or under a frame drawn
    // over it and then repainting part of itself, as a terminal printing a line does, which may
    // paint what is exposed only a moment later. Then the frame moves off; until the release, what
    // the old frame leaves must be what the window shows, and so must the picture once the
    // window has painted, where the new capture holds it.
    void repaintUnderTheHeldFrame() {
        if (iconic_ || !others_.empty()) return;
        startDrag();
        auto corner = [](const Area& f) { return Area{std::max(0, f.x - 16), std::max(0, f.y - 16), 48, 48}; };
        std::unique_ptr<testx::RepaintingWindow> w;
        const Geometry c = m_->clientGeometry();
        auto around = [&](int x, int y) {
            return Area{std::clamp(x - c.width / 2, 0, x_.screenWidth() - c.width),
                        std::clamp(y - c.height / 2, 0, x_.screenHeight() - c.height), c.width, c.height};
        };
        Area frame = currentFrame(), busy{};
        int px = 0, py = 0;
        const bool mapsOver = rng_.chance(40);
        if (mapsOver) {
            if (frame.width == 0 || corner(frame).intersects(magnifierArea())) return;
            busy = corner(frame);
            log_ << "window mapped over the held frame at " << busy.x << "," << busy.y << "\n";
            w = std::make_unique<testx::RepaintingWindow>(busy, testx::RepaintingWindow::Repaints::WhenAsked);
        } else {
            px = rng_.in(0, x_.screenWidth() - 1), py = rng_.in(0, x_.screenHeight() - 1);
            frame = around(px, py);
            busy = corner(frame);
            if (busy.intersects(magnifierArea()) || frame == currentFrame()) return;
            const bool late = rng_.chance(50);
            log_ << (late ? "terminal" : "window") << " under the frame at " << busy.x << "," << busy.y
                 << ", repainting once\n";
            w = std::make_unique<testx::RepaintingWindow>(
                busy, late ? testx::RepaintingWindow::Repaints::Late : testx::RepaintingWindow::Repaints::WhenAsked);
            log_ << "move " << px << "," << py << "\n";
            x_.movePointer(px, py);
            ASSERT_TRUE(m_->sync()) << log_.str();
            if (currentFrame() != frame) return;
            w->repaintOnce({0, 0, busy.width, busy.height / 2});
        }
        ASSERT_TRUE(x_.waitUntil([&] { return w->mapped(); })) << log_.str();
        const bool crosshair = testx::IniValue(ini_, "Crosshair") == "1";
        // Where the picture shows the window clear of the new frame: the window near the new
        // capture's centre (up and left of it, beside the crosshair), or only in the capture;
        // else off the window, towards the screen's other side.
        auto clearOf = [&](const Area& f) {
            for (int y = busy.y; y < busy.y + busy.height; ++y)
                for (int x = busy.x; x < busy.x + busy.width; ++x)
                    if (testx::FrameInversions(f, crosshair, x, y) != 0) return false;
            return !f.intersects(magnifierArea()) && f.x <= busy.x && f.y <= busy.y &&
                   f.x + f.width >= busy.x + busy.width && f.y + f.height >= busy.y + busy.height;
        };
        int qx = frame.x > x_.screenWidth() / 2 ? 60 : x_.screenWidth() - 60;
        int qy = frame.y > x_.screenHeight() / 2 ? 60 : x_.screenHeight() - 60;
        if (!mapsOver)
            for (auto [x, y] : {std::pair{busy.x + busy.width + 8, busy.y + busy.height + 8}, std::pair{px - 40, py - 40}})
                if (clearOf(around(x, y))) {
                    qx = x, qy = y;
                    break;
                }
        log_ << "move " << qx << "," << qy << "\n";
        x_.movePointer(qx, qy);
        ASSERT_TRUE(m_->sync()) << log_.str();
        std::string why;
        ASSERT_TRUE(ScreenShowsOnlyTheHeldFrame(x_, currentFrame(), crosshair, magnifierArea(), &why))
            << "with the frame held: " << why << "\n" << log_.str();
        // Ticks during a drag may capture the held frame itself.
        if (testx::IniValue(ini_, "AutoUpdate") == "1") return;
        ASSERT_TRUE(x_.waitUntil([&] { return ShowsLastCapture(*m_, magnifierArea(), others_, ini_, factor_, &why); },
                                 std::chrono::seconds(3)))
            << "with the frame held: " << why << "\n" << log_.str();
    }

    // A compositing manager starts in the middle of a drag and stops before it ends: from the
    // next move on the frame is inverted on the root, and nothing else is shown.
    void compositorStoppedMidDrag() {
        if (iconic_ || !others_.empty() || !testx::CompositorBed::Name().empty()) return;
        startDrag();
        if (::testing::Test::HasFatalFailure()) return;
        log_ << "compositor started\n";
        testx::CompositorBed bed;
        ASSERT_TRUE(bed.start(x_)) << log_.str();
        move();
        ASSERT_TRUE(m_->sync()) << log_.str();
        log_ << "compositor stopped\n";
        ASSERT_TRUE(bed.stop(x_)) << log_.str();
        Area before = currentFrame();
        move();
        ASSERT_TRUE(m_->sync()) << log_.str();
        if (currentFrame() == before) return;  // no new frame: the overlay's may stay up
        std::string why;
        ASSERT_TRUE(ScreenShowsOnlyTheHeldFrame(x_, currentFrame(), testx::IniValue(ini_, "Crosshair") == "1",
                                                magnifierArea(), &why))
            << "the compositor stopped mid-drag: " << why << "\n" << log_.str();
    }

    // One of the program's two X connections is killed, as xkill does, in a drag or not, with
    // the factor just changed: the settings are saved with it, the program exits 1 and nothing
    // of it is left on the screen. Then it starts again.
    void connectionKilled() {
        if (iconic_) return;
        focus();
        if (::testing::Test::HasFatalFailure()) return;
        const int factor = std::min(factor_ + 1, 16);
        x_.keyTap("KP_Add");
        std::string shown = "x";
        shown += std::to_string(factor);
        ASSERT_TRUE(m_->waitFor([&] { return m_->title().ends_with(shown); })) << log_.str();
        Connections c = ConnectionsOf(*m_);
        ASSERT_TRUE(c.toolkit && c.layer) << "the program's two connections\n" << log_.str();
        bool toolkit = rng_.chance(50);
        log_ << "the " << (toolkit ? "toolkit's" : "layer's") << " connection killed" << (dragging_ ? " during a drag" : "")
             << "\n";
        testx::KillClient(toolkit ? c.toolkit : c.layer);
        std::optional<int> status = m_->process().waitExit(std::chrono::seconds(10));
        x_.buttonUp();
        dragging_ = false;
        ASSERT_TRUE(status.has_value()) << "still running\n" << log_.str();
        EXPECT_EQ(*status, 1) << log_.str();
        EXPECT_EQ(testx::IniValue(m_->readIni(), "Magnify"), std::to_string(factor)) << log_.str();
        std::string why;
        ASSERT_TRUE(ScreenStaysClean(x_, Area{}, &why, others_)) << why << "\n" << log_.str();
        launch();
    }

    testx::XSession& x_;
    Rng rng_;
    int factor_ = 1;
    std::string ini_;
    Others others_;
    std::unique_ptr<MagnifierSession> m_;
    std::ostringstream log_;
    bool dragging_ = false;
    bool iconic_ = false;
};

// Any seed can be replayed: ORBISK_TRACKING_SEED=<seed> tracking_test. Seed 16 holds a
// terminal under a held frame that the picture shows once the frame has moved off.
TEST_F(TrackingTest, RandomDragsTicksAndResizesLeaveNoMark) {
    std::vector<unsigned> seeds = {11, 16, 29, 47, 83};
    if (std::getenv("ORBISK_TRACKING_SEED")) seeds = {SeedFromEnvironment(0)};
    for (unsigned seed : seeds) {
        SCOPED_TRACE("seed " + std::to_string(seed) + " (ORBISK_TRACKING_SEED=" + std::to_string(seed) + ")");
        RandomSession session(X(), seed);
        for (int i = 0; i < 40 && !HasFatalFailure(); ++i) session.step();
        if (!HasFatalFailure()) session.finish();
        X().buttonUp();
        if (HasFatalFailure()) return;
    }
}

// Where a capture of the client's size lands for focus (px, py), kept on the screen.
Area CaptureAround(testx::XSession& x, const Geometry& client, int px, int py) {
    int left = std::clamp(px - client.width / 2, 0, x.screenWidth() - client.width);
    int top = std::clamp(py - client.height / 2, 0, x.screenHeight() - client.height);
    return {left, top, client.width, client.height};
}

// A press in the client area and a first move, which draws the drag's frame.
void StartDrag(testx::XSession& x, MagnifierSession& m, int toX, int toY) {
    Geometry c = m.clientGeometry();
    x.movePointer(c.x + c.width / 2, c.y + c.height / 2);
    x.buttonDown();
    x.movePointer(toX, toY);
    ASSERT_TRUE(m.sync());
}

TEST_F(TrackingTest, PressAndReleaseWithoutAMoveCapturesNothing) {
    MagnifierSession m(X(), Ini(2, false, true));
    m.start();
    Geometry c = m.clientGeometry();
    X().movePointer(c.x + 10, c.y + 10);
    ASSERT_TRUE(m.sync());
    std::size_t grabs = m.grabs().size();
    int paints = m.paints();
    X().buttonDown();
    X().buttonUp();
    ASSERT_TRUE(m.sync());
    // The server may queue XTest's buttons behind the sync's pings; the repaint marks the release.
    EXPECT_TRUE(m.waitFor([&] { return m.paints() > paints; })) << "the existing image is painted again";
    EXPECT_EQ(m.grabs().size(), grabs) << "no capture";
    std::string where;
    EXPECT_TRUE(ScreenClean(X(), AreaOf(X().geometry(X().topLevelOf(m.top()))), &where)) << where;
    EXPECT_FALSE(X().cursorImage().blank()) << "the arrow is back";
}

TEST_F(TrackingTest, NoMouseHidesThePointerForTheWholeDrag) {
    struct Case {
        const char* why;
        bool noMouse;
    };
    for (const Case& c : {Case{"NoMouse on: hidden while dragging", true}, Case{"NoMouse off: always shown", false}}) {
        MagnifierSession m(X(), Ini(2, false, c.noMouse));
        m.start();
        StartDrag(X(), m, 100, 900);  // far from the window: the grab carries the cursor there
        EXPECT_EQ(X().cursorImage().blank(), c.noMouse) << c.why;
        X().buttonUp();
        ASSERT_TRUE(m.sync());
        EXPECT_FALSE(X().cursorImage().blank()) << c.why << ": the arrow after the release";
    }
}

TEST_F(TrackingTest, TheFrameStaysOnTheScreenInEveryCorner) {
    MagnifierSession m(X(), Ini(2, false, false, true));
    m.start();
    Geometry c = m.clientGeometry();
    int w = X().screenWidth(), h = X().screenHeight();
    struct Case {
        const char* why;
        int px, py;
    };
    const Case cases[] = {
        {"top left", 0, 0}, {"top right", w - 1, 0}, {"bottom left", 0, h - 1}, {"bottom right", w - 1, h - 1}};
    Area window = AreaOf(X().geometry(X().topLevelOf(m.top())));
    X().movePointer(c.x + c.width / 2, c.y + c.height / 2);
    X().buttonDown();
    for (const Case& k : cases) {
        X().movePointer(k.px, k.py);
        ASSERT_TRUE(m.sync());
        Area frame = CaptureAround(X(), c, k.px, k.py);
        ASSERT_EQ(m.grabs().back(), frame) << k.why;
        // Every pixel around the frame, off the window: inverted exactly where the dotted
        // outline and the crosshair on the frame's centre pass.
        Area around{std::max(frame.x - 8, 0), std::max(frame.y - 8, 0), 0, 0};
        around.width = std::min(frame.x + frame.width + 8, w) - around.x;
        around.height = std::min(frame.y + frame.height + 8, h) - around.y;
        testx::Image screen = X().grabRoot(around.x, around.y, around.width, around.height);
        int wrong = 0;
        for (int y = 0; y < around.height; ++y)
            for (int x = 0; x < around.width; ++x) {
                int sx = around.x + x, sy = around.y + y;
                if (window.contains(sx, sy)) continue;
                std::uint32_t plain = testx::XSession::patternPixel(sx, sy);
                bool inverted = testx::FrameInversions(frame, true, sx, sy) % 2 == 1;
                wrong += screen.at(x, y) != (inverted ? X().shownInverted(plain) : X().shown(plain));
            }
        EXPECT_EQ(wrong, 0) << k.why;
    }
    X().buttonUp();
    ASSERT_TRUE(m.sync());
    std::string where;
    EXPECT_TRUE(ScreenClean(X(), window, &where)) << where;
}

TEST_F(TrackingTest, AfterADragAResizeCapturesWhereTheDragEnded) {
    MagnifierSession m(X(), Ini(3, false, false));
    m.start();
    StartDrag(X(), m, 300, 250);
    X().movePointer(320, 260);
    X().buttonUp();
    // The program reads the pointer when it handles a move, so the release must be handled
    // before the pointer leaves.
    ASSERT_TRUE(m.sync());
    X().movePointer(1100, 900);
    ASSERT_TRUE(m.sync());
    Geometry top = X().geometry(m.top()), c = m.clientGeometry();
    X().resizeClient(m.top(), top.width + 40, top.height + 30);
    ASSERT_TRUE(m.waitFor([&] { return m.clientGeometry().width == c.width + 40; }));
    ASSERT_TRUE(m.sync());
    EXPECT_EQ(m.grabs().back(), CaptureAround(X(), m.clientGeometry(), 320, 260));
}

TEST_F(TrackingTest, AutoUpdateFollowsThePointerOnEveryTickAndOffDoesNothing) {
    {
        MagnifierSession m(X(), Ini(2, true, false));
        m.start();
        Geometry c = m.clientGeometry();
        const std::pair<int, int> spots[] = {{200, 150}, {c.x + 20, c.y + 20}, {1200, 1000}};
        for (auto [px, py] : spots) {
            X().movePointer(px, py);
            Area want = CaptureAround(X(), c, px, py);
            EXPECT_TRUE(m.waitFor([&] { return m.grabs().back() == want; }))
                << "follows to " << px << "," << py << ", also over its own window";
        }
        // The pointer stays put: each tick captures again.
        std::size_t grabs = m.grabs().size(), ticks = m.messages(kWmTimer).size();
        ASSERT_TRUE(m.waitFor([&] { return m.messages(kWmTimer).size() >= ticks + 3; }));
        EXPECT_GE(m.grabs().size(), grabs + 2);
    }
    MagnifierSession m(X(), Ini(2, false, false));
    m.start();
    ASSERT_TRUE(m.sync());
    std::size_t lines = m.trace().size(), ticks = m.messages(kWmTimer).size();
    X().movePointer(200, 150);
    ASSERT_TRUE(m.waitFor([&] { return m.messages(kWmTimer).size() >= ticks + 5; }));
    for (std::size_t i = lines; i < m.trace().size(); ++i)
        EXPECT_TRUE(m.trace()[i].starts_with("msg ")) << "a tick did something: " << m.trace()[i];
}

TEST_F(TrackingTest, FollowingInSmallStepsShowsEveryCaptureExactly) {
    // Sizes the factor divides, so that each picture can start from the one before, moved.
    struct Case {
        int factor;
        bool grid;
        int width, height;
    };
    const Case cases[] = {{2, false, 320, 240}, {4, true, 256, 192}};
    // Sideways, up and down, both at once, and back: every way a hand moves it slowly.
    const CPoint steps[] = {{3, 0}, {0, 2}, {-5, 1}, {4, -3}, {-2, -2}, {7, 5}, {0, -6}, {-6, 0}};
    for (const Case& c : cases) {
        MagnifierSession m(X(), Ini(c.factor, true, false, false, c.grid));
        m.start();
        X().moveWindow(m.top(), 20, 20);
        Geometry c0 = m.clientGeometry();
        Geometry top = X().geometry(m.top());
        X().resizeClient(m.top(), top.width + (c.width - c0.width), top.height + (c.height - c0.height));
        ASSERT_TRUE(m.waitFor([&] {
            Geometry now = m.clientGeometry();
            return now.width == c.width && now.height == c.height && now.x < 200;
        })) << "client " << m.clientGeometry().width << "x" << m.clientGeometry().height;
        Geometry client = m.clientGeometry();
        // Far from the window, so that what it shows is the root's pattern only.
        int px = X().screenWidth() - 300, py = X().screenHeight() - 250;
        for (const CPoint& d : steps) {
            px += d.x;
            py += d.y;
            X().movePointer(px, py);
            Area want = CaptureAround(X(), client, px, py);
            std::string first;
            EXPECT_TRUE(m.waitFor([&] {
                return testx::CountMismatches(m.grabClient(), testx::ZoomedView(X(), want, c.factor, true, c.grid), &first) == 0;
            })) << "x" << c.factor << ", after moving by " << d.x << "," << d.y << ": " << first;
        }
    }
}

// Over its own window the picture shows itself, enlarged: each put changes what the next tick
// reads, though the program is told of none of its own drawing, until the picture holds still.
TEST_F(TrackingTest, FollowingOverItsOwnWindowShowsItselfAsTheScreenDoes) {
    MagnifierSession m(X(), Ini(2, true, false, false, false));
    m.start();
    X().moveWindow(m.top(), 300, 200);
    ASSERT_TRUE(m.waitFor([&] { return m.clientGeometry().x >= 300 && m.clientGeometry().y >= 200; }));
    Geometry c = m.clientGeometry();
    // A quarter of the part shown is the pattern beside the window, the rest the window itself.
    const int px = c.x + c.width / 8, py = c.y + c.height / 2;
    X().movePointer(px, py);
    const Area capture = CaptureAround(X(), c, px, py);
    std::string first;
    int inARow = 0;
    EXPECT_TRUE(m.waitFor([&] {
        testx::Image screen = X().grabRoot(capture.x, capture.y, capture.width, capture.height);
        bool right = testx::CountMismatches(m.grabClient(), testx::ZoomedPicture(screen, 2, true, false), &first) == 0;
        inARow = right ? inARow + 1 : 0;
        return inARow == 3;
    })) << first;
}

TEST_F(TrackingTest, FollowingOnAStillScreenPutsNothingUntilSomethingChanges) {
    // The grid's lines are part of the picture that is left alone.
    MagnifierSession m(X(), Ini(4, true, false, true, true));
    m.start();
    Geometry c = m.clientGeometry();
    Area window = AreaOf(X().geometry(X().topLevelOf(m.top())));
    // A corner away from the window, so that its own picture is not part of what it shows.
    Area capture{};
    for (auto [px, py] : {std::pair{0, 0}, {X().screenWidth(), 0}, {0, X().screenHeight()},
                          {X().screenWidth(), X().screenHeight()}}) {
        capture = CaptureAround(X(), c, px, py);
        if (!capture.intersects(window)) {
            X().movePointer(px, py);
            break;
        }
    }
    ASSERT_FALSE(capture.intersects(window));
    ASSERT_TRUE(m.waitFor([&] { return m.grabs().back() == capture; }));
    auto ticks = [&] { return m.messages(kWmTimer).size(); };
    auto quietFor = [&](std::size_t n) {
        int puts = m.puts(), paints = m.paints();
        std::size_t from = ticks();
        if (!m.waitFor([&] { return ticks() >= from + n; })) {
            ADD_FAILURE() << "fewer than " << n << " ticks";
            return false;
        }
        bool quiet = m.puts() == puts && m.paints() >= paints + static_cast<int>(n) - 2;
        if (!quiet) ADD_FAILURE() << m.puts() - puts << " puts, " << m.paints() - paints << " paints in " << n << " ticks";
        return quiet;
    };
    // What the window shows: the zoom of the pattern, and of `drawn` where it was filled.
    const int w = c.width, h = c.height, sw = w / 4, sh = h / 4, sx = w / 2 - sw / 2, sy = h / 2 - sh / 2;
    Area drawn{};
    const std::uint32_t colour = 0x2468AC;
    std::uint32_t shownColour = colour;  // as the screen holds it, at its depth
    testx::Expectation pattern = testx::ZoomedView(X(), capture, 4, true, true);
    auto shown = [&](int x, int y) -> std::uint32_t {
        int fromX = capture.x + sx + x * sw / w, fromY = capture.y + sy + y * sh / h;
        return x % 4 && y % 4 && drawn.contains(fromX, fromY) ? shownColour : pattern(x, y);
    };
    auto showsIt = [&] {
        std::string first;
        return testx::CountMismatches(m.grabClient(), shown, &first) == 0;
    };
    ASSERT_TRUE(m.waitFor([&] { return ticks() >= 3; }));
    EXPECT_TRUE(quietFor(10)) << "ticks on a still screen put the same picture again";
    EXPECT_TRUE(showsIt());

    testx::Scribbler others(1);
    struct Step {
        const char* why;
        std::function<void()> deed;
        bool shows;  // something new to show
    };
    const Step steps[] = {
        {"another client draws in the part shown",
         [&] {
             drawn = {capture.x + w / 2 - 6, capture.y + h / 2 - 4, 12, 8};
             others.fillRect(drawn, colour);
             shownColour = X().grabRoot(drawn.x, drawn.y, 1, 1).pixels[0];
         },
         true},
        {"the same drawn again: damage, but nothing new", [&] { others.fillRect(drawn, colour); }, false},
        {"a window over the magnifier goes away: the exposed pixels must come back",
         [&] {
             others.cover({c.x + 10, c.y + 10, w / 2, h / 2}, 0xFF0000);
             others.clear();
         },
         true},
    };
    for (const Step& step : steps) {
        int puts = m.puts();
        step.deed();
        if (step.shows) {
            EXPECT_TRUE(m.waitFor([&] { return m.puts() > puts && showsIt(); })) << step.why;
        }
        EXPECT_TRUE(quietFor(10)) << step.why << ": then nothing again";
        EXPECT_TRUE(showsIt()) << step.why;
    }
    X().paintRootPattern();
}

TEST_F(TrackingTest, ALostGrabEndsTheDragAndBringsThePointerBack) {
    MagnifierSession m(X(), Ini(2, false, true));
    m.start();
    StartDrag(X(), m, 150, 800);
    ASSERT_TRUE(X().cursorImage().blank());
    std::size_t lost = m.messages(kWmCaptureChanged).size();
    X().iconify(m.top());
    ASSERT_TRUE(m.waitFor([&] { return m.messages(kWmCaptureChanged).size() > lost; }));
    ASSERT_TRUE(m.sync());
    std::string where;
    EXPECT_TRUE(ScreenClean(X(), Area{}, &where)) << where;
    EXPECT_FALSE(X().cursorImage().blank());
    X().buttonUp();
    // Moves after the lost grab start nothing.
    std::size_t grabs = m.grabs().size();
    X().movePointer(600, 600);
    ASSERT_TRUE(m.sync());
    EXPECT_EQ(m.grabs().size(), grabs);
}

// What repaints the screen under a drag's frame turns the erase into a mark, which the drag's
// next capture sees when it moves back over it; after the release neither the screen nor the
// window's picture may keep it.
TEST_F(TrackingTest, WhatRepaintsUnderTheFrameLeavesNoMarkAfterTheRelease) {
    struct Case {
        const char* why;
        std::function<void(MagnifierSession&, const Area& frame)> during;
    };
    const Case cases[] = {
        {"another program's window mapped over the frame and closed",
         [](MagnifierSession&, const Area& f) { testx::PaintedWindow w(f.x - 10, f.y - 10, 50, 50, 0x30A050, false); }},
        {"the magnifier's own window moved over its frame and back",
         [](MagnifierSession& m, const Area& f) {
             ASSERT_TRUE(MoveFrameTo(m, f.x - 20, f.y - 20));
             ASSERT_TRUE(m.sync());
             ASSERT_TRUE(MoveFrameTo(m, 600, 500));
         }},
    };
    for (const Case& c : cases) {
        MagnifierSession m(X(), Ini(1, false, false));  // the whole capture in the picture
        m.start();
        StartDrag(X(), m, 300, 250);
        Area frame = m.grabs().back();
        c.during(m, frame);
        ASSERT_FALSE(HasFatalFailure()) << c.why;
        X().movePointer(280, 230);  // up and left: the old frame's marked corner is in the capture
        ASSERT_TRUE(m.sync());
        X().buttonUp();
        ASSERT_TRUE(m.sync());
        Area window = AreaOf(X().geometry(X().topLevelOf(m.top())));
        std::string where;
        EXPECT_TRUE(ScreenStaysClean(X(), window, &where)) << c.why << ": " << where;
        Area last = m.grabs().back();
        ASSERT_FALSE(last.intersects(window)) << c.why;
        EXPECT_EQ(testx::CountMismatches(m.grabClient(), testx::ZoomedView(X(), last, 1, true, false), &where), 0)
            << c.why << ": the picture after the release, first wrong " << where;
    }
}

// Without a compositor the frame is inverted on the root. Another program's window that paints
// under the held frame (mapped over it, or repainting half of itself under it, as a terminal
// printing a line does) turns the frame's erase into marks there. Once the frame moves off, the
// button still down, the window shows its own pixels again, and so does the picture, whose new
// capture holds them; also where the window paints them itself a moment after the repair
// exposed them, with no further move.
TEST_F(TrackingTest, WhatRepaintsUnderAHeldFrameIsWholeOnceTheFrameMovesOff) {
    if (!testx::CompositorBed::Name().empty()) GTEST_SKIP() << "the frame is inverted on the root only without a compositor";
    using Repaints = testx::RepaintingWindow::Repaints;
    struct Case {
        const char* why;
        bool mapsOver;
        Repaints repaints;
    };
    const Case cases[] = {{"a window mapped over the held frame", true, Repaints::WhenAsked},
                          {"a window under the frame repainting half of itself once", false, Repaints::WhenAsked},
                          {"a terminal under the frame printing a line, painting what is exposed late", false,
                           Repaints::Late}};
    for (const Case& c : cases) {
        MagnifierSession m(X(), Ini(1, false, false));  // the whole capture in the picture
        m.start();
        const Geometry client = m.clientGeometry();
        const Area window = AreaOf(X().geometry(X().topLevelOf(m.top())));
        const int px = 300, py = 250;
        const Area frame = CaptureAround(X(), client, px, py);
        const Area busy{std::max(0, frame.x - 16), std::max(0, frame.y - 16), 48, 48};
        std::unique_ptr<testx::RepaintingWindow> w;
        if (!c.mapsOver) w = std::make_unique<testx::RepaintingWindow>(busy, c.repaints);
        StartDrag(X(), m, px, py);
        ASSERT_EQ(m.grabs().back(), frame) << c.why;
        if (c.mapsOver)
            w = std::make_unique<testx::RepaintingWindow>(busy, c.repaints);
        else
            w->repaintOnce({0, 0, busy.width, busy.height / 2});
        ASSERT_TRUE(X().waitUntil([&] { return w->mapped(); })) << c.why;
        // Up and left: the window lies inside the new capture, clear of the new frame.
        const int qx = px - 40, qy = py - 40;
        const Area now = CaptureAround(X(), client, qx, qy);
        for (int y = busy.y; y < busy.y + busy.height; ++y)
            for (int x = busy.x; x < busy.x + busy.width; ++x)
                ASSERT_EQ(testx::FrameInversions(now, true, x, y), 0) << c.why << ": the new frame crosses the window";
        ASSERT_FALSE(now.intersects(window)) << c.why;
        X().movePointer(qx, qy);
        ASSERT_TRUE(m.sync());
        ASSERT_EQ(m.grabs().back(), now) << c.why;
        std::string where;
        EXPECT_TRUE(ScreenShowsOnlyTheHeldFrame(X(), now, true, window, &where)) << c.why << ": " << where;
        const auto zoom = testx::ZoomedView(X(), now, 1, true, false);
        int wrong = 0;
        m.waitFor([&] { return (wrong = testx::CountMismatches(m.grabClient(), zoom, &where)) == 0; }, std::chrono::seconds(3));
        EXPECT_EQ(wrong, 0) << c.why << ": the picture during the drag, first wrong " << where;
        X().buttonUp();
        ASSERT_TRUE(m.sync());
        EXPECT_TRUE(ScreenStaysClean(X(), window, &where)) << c.why << ", after the release: " << where;
    }
}

// One of the program's two X connections killed by another client, as xkill does, in the
// middle of a drag and with the factor just changed: the settings are saved with it, nothing
// of the frame stays on the screen, and the program ends with status 1.
TEST_F(TrackingTest, AKilledConnectionSavesTheSettingsAndLeavesNothing) {
    for (bool toolkit : {true, false}) {
        const char* why = toolkit ? "the toolkit's connection" : "the layer's connection";
        MagnifierSession m(X(), Ini(3, false, false));
        m.start();
        StartDrag(X(), m, 300, 250);
        X().keyTap("KP_Add");
        ASSERT_TRUE(m.waitFor([&] { return m.title().ends_with("x4"); })) << why;
        Connections c = ConnectionsOf(m);
        ASSERT_TRUE(c.toolkit && c.layer) << why;
        testx::KillClient(toolkit ? c.toolkit : c.layer);
        std::optional<int> status = m.process().waitExit(std::chrono::seconds(10));
        X().buttonUp();
        ASSERT_TRUE(status.has_value()) << why << ": still running";
        EXPECT_EQ(*status, 1) << why;
        EXPECT_EQ(testx::IniValue(m.readIni(), "Magnify"), "4") << why << ": the factor in memory saved";
        std::string where;
        EXPECT_TRUE(ScreenStaysClean(X(), Area{}, &where)) << why << ": " << where << "\n" << m.process().stderrText();
    }
}

// However the program is told to end in the middle of a drag, it ends the drag, leaves the
// screen clean, saves its settings and exits 0.
TEST_F(TrackingTest, EndingDuringADragErasesSavesAndExitsZero) {
    struct Case {
        const char* why;
        std::function<void(MagnifierSession&)> end;
    };
    const Case cases[] = {
        {"close request", [](MagnifierSession& m) { X().closeWindow(m.top()); }},
        {"the window manager's close key", [](MagnifierSession&) { X().keyTap("F4", {"Alt_L"}); }},
        {"SIGTERM", [](MagnifierSession& m) { ::kill(m.process().pid(), SIGTERM); }},
        {"SIGINT", [](MagnifierSession& m) { ::kill(m.process().pid(), SIGINT); }},
        {"SIGHUP", [](MagnifierSession& m) { ::kill(m.process().pid(), SIGHUP); }},
        {"window destroyed by another client", [](MagnifierSession& m) { X().destroyWindow(m.top()); }},
    };
    for (const Case& c : cases) {
        MagnifierSession m(X(), Ini(2, false, true));
        m.start();
        StartDrag(X(), m, 300, 250);
        c.end(m);
        std::optional<int> status = m.process().waitExit(std::chrono::seconds(10));
        X().buttonUp();
        ASSERT_TRUE(status.has_value()) << c.why << ": still running";
        EXPECT_EQ(*status, 0) << c.why;
        EXPECT_EQ(testx::IniValue(m.readIni(), "OnTop"), "1") << c.why << ": settings saved";
        std::string where;
        EXPECT_TRUE(ScreenStaysClean(X(), Area{}, &where)) << c.why << ": " << where;
        EXPECT_FALSE(X().cursorImage().blank()) << c.why << ": the pointer is back";
    }
}

// A signal that arrives while another loop runs (a dialog's, an open menu's) ends the
// program all the same, through that loop's closing.
TEST_F(TrackingTest, ASignalEndsTheProgramFromADialogOrAnOpenMenu) {
    struct Case {
        const char* why;
        const char* popup;
        const char* item;  // nullptr: the menu stays open
    };
    const Case cases[] = {{"the Preferences dialog open", "e", "p"}, {"the File menu open", "f", nullptr}};
    for (const Case& c : cases) {
        MagnifierSession m(X(), Ini(2, false, false));
        m.start();
        std::size_t menus = m.messages(kWmInitMenu).size();
        X().keyTap(c.popup, {"Alt_L"});
        ASSERT_TRUE(m.waitFor([&] { return m.messages(kWmInitMenu).size() > menus; })) << c.why;
        if (c.item) {
            X().keyTap(c.item);
            ASSERT_NE(m.waitForDialog("Orbisk Preferences"), 0u) << c.why;
        }
        ASSERT_TRUE(m.sync());
        ::kill(m.process().pid(), SIGTERM);
        std::optional<int> status = m.process().waitExit(std::chrono::seconds(10));
        ASSERT_TRUE(status.has_value()) << c.why << ": still running";
        EXPECT_EQ(*status, 0) << c.why;
        EXPECT_EQ(testx::IniValue(m.readIni(), "OnTop"), "1") << c.why << ": settings saved";
    }
}

// SIGQUIT is for a user who wants the program gone now, with a core: it keeps its default.
TEST_F(TrackingTest, SigquitKeepsItsDefault) {
    MagnifierSession m(X(), Ini(2, false, false));
    m.start();
    ::kill(m.process().pid(), SIGQUIT);
    std::optional<int> status = m.process().waitExit(std::chrono::seconds(10));
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, 128 + SIGQUIT);
}

// Another client unmaps the window: the grab is gone at once, and so is the drag.
TEST_F(TrackingTest, AnUnmapByAnotherClientEndsTheDragAtOnce) {
    MagnifierSession m(X(), Ini(2, false, false));
    m.start();
    StartDrag(X(), m, 300, 250);
    std::size_t lost = m.messages(kWmCaptureChanged).size();
    X().unmapWindow(m.top());
    ASSERT_TRUE(m.waitFor([&] { return m.messages(kWmCaptureChanged).size() > lost; }));
    ASSERT_TRUE(m.sync());
    std::string where;
    EXPECT_TRUE(ScreenStaysClean(X(), Area{}, &where)) << where;
    X().buttonUp();
    X().mapWindow(m.top());
    ASSERT_TRUE(m.waitFor([&] { return X().geometry(m.client()).mapped; }));
    ASSERT_TRUE(m.sync());
    EXPECT_TRUE(ScreenStaysClean(X(), AreaOf(X().geometry(X().topLevelOf(m.top()))), &where)) << "after the remap: " << where;
}

}  // namespace
