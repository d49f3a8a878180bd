// Screen copies on a screen that other clients keep changing: whatever part of a copy is looked
// at must equal a full read of it made then, however much of it came from the copy before.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "imaging/CaptureGeometry.h"
#include "imaging/FrameOverlay.h"
#include "imaging/ScreenGrab.h"
#include "platform/Gdi.h"
#include "platform/PixelOps.h"
#include "platform/seam/Display.h"
#include "tests/support/LayerTest.h"
#include "tests/support/Scribbler.h"
#include "tests/support/XSession.h"

// Last: Xlib's macros would break the headers above.
#include "platform/x11/DamageTracker.h"
#include "platform/x11/PixelBuffer.h"
#include "platform/x11/XConnection.h"

#include <X11/extensions/Xdamage.h>
#include <X11/extensions/record.h>

namespace {

using testx::Area;

class ScreenCopyTest : public testx::LayerTest {
protected:
    static void SetUpTestSuite() {
        // The layer's trace names every piece it reads from the server.
        tracePath_ = new std::string(std::string(std::getenv("XDG_RUNTIME_DIR") ? std::getenv("XDG_RUNTIME_DIR") : "/tmp") +
                                     "/screen-copy-trace." + std::to_string(getpid()));
        std::remove(tracePath_->c_str());
        setenv("ORBISK_TRACE", tracePath_->c_str(), 1);
        LayerTest::SetUpTestSuite();
    }
    static void TearDownTestSuite() {
        LayerTest::TearDownTestSuite();
        std::remove(tracePath_->c_str());
        delete tracePath_;
    }

    // What the virtual display was started without, so a bed cannot pass for another.
    static bool Disabled(const std::string& extension) {
        const char* list = std::getenv("WITH_XVFB_DISABLED");
        std::istringstream names(list ? list : "");
        for (std::string name; names >> name;)
            if (name == extension) return true;
        return false;
    }

    static bool DamageOnServer() {
        int event = 0, error = 0;
        return XDamageQueryExtension(xconn::Dpy(), &event, &error);
    }

    // The pixels of a copy, and what a full read shows the moment after.
    static std::vector<std::uint32_t> Pixels(HBITMAP b) {
        int w = 0, h = 0;
        const std::uint32_t* p = BitmapPixels(b, &w, &h);
        return {p, p + static_cast<std::size_t>(w) * h};
    }
    static std::vector<std::uint32_t> Truth(const Area& a) { return x_->grabRoot(a.x, a.y, a.width, a.height).pixels; }

    // The areas the layer read from the server since the last call.
    static std::vector<Area> Reads() {
        std::ifstream in(*tracePath_);
        std::vector<Area> reads;
        std::string line;
        std::size_t n = 0;
        while (std::getline(in, line)) {
            if (n++ < linesSeen_) continue;
            std::istringstream words(line);
            std::string what;
            Area a;
            if (words >> what >> a.x >> a.y >> a.width >> a.height && what == "read") reads.push_back(a);
        }
        linesSeen_ = n;
        return reads;
    }
    static long ReadPixels() {
        long total = 0;
        for (const Area& a : Reads()) total += static_cast<long>(a.width) * a.height;
        return total;
    }

    static HBITMAP Copy(const Area& a) { return CopyScreenArea(CRect{a.x, a.y, a.x + a.width, a.y + a.height}); }

    // How the window enlarges a copy, through the layer's stretch and, for the expected
    // pixels, the plain one: part `from` over a zw x zh bitmap, grid lines every m
    // pixels over it, drawn plainly or inverting. Other drawings over it may not move with the
    // picture: strokes that end inside it, one drawn upwards; a whole row off the grid; a
    // grid line cut short.
    enum class Extra { Nothing, Strokes, OffGrid, ShortGridLine };
    struct Painting {
        PixelRect from;
        int zw, zh, m;
        bool grid, invert;
        Extra extra;
        std::vector<std::pair<CPoint, CPoint>> lines() const {
            std::vector<std::pair<CPoint, CPoint>> out;
            for (int x = 0; grid && x < zw; x += m)
                out.push_back({{x, 0}, {x, extra == Extra::ShortGridLine && x == m ? zh / 2 : zh}});
            for (int y = 0; grid && y < zh; y += m) out.push_back({{0, y}, {zw, y}});
            if (extra == Extra::Strokes) out.insert(out.end(), {{{zw - 1, zh - 1}, {zw - 1, zh / 2}}, {{zw / 3, 2}, {zw / 2, 2}}});
            if (extra == Extra::OffGrid) out.push_back({{0, 1}, {zw, 1}});
            return out;
        }
    };
    static std::vector<std::uint32_t> Painted(HBITMAP picture, const Painting& p) {
        HDC from = CreateCompatibleDC(nullptr), to = CreateCompatibleDC(nullptr);
        HBITMAP zoom = CreateCompatibleBitmap(to, p.zw, p.zh);
        HGDIOBJ oldFrom = SelectObject(from, picture), oldTo = SelectObject(to, zoom);
        StretchBlt(to, 0, 0, p.zw, p.zh, from, p.from.x, p.from.y, p.from.width, p.from.height, SRCCOPY);
        if (p.invert) SetROP2(to, R2_NOT);
        for (auto [a, b] : p.lines()) {
            MoveToEx(to, a.x, a.y, nullptr);
            LineTo(to, b.x, b.y);
        }
        SelectObject(from, oldFrom);
        SelectObject(to, oldTo);
        DeleteDC(from);
        DeleteDC(to);
        std::vector<std::uint32_t> out = Pixels(zoom);
        DeleteObject(zoom);
        return out;
    }
    static std::vector<std::uint32_t> Painted(const std::vector<std::uint32_t>& picture, int w, int h, const Painting& p) {
        std::vector<std::uint32_t> out(static_cast<std::size_t>(p.zw) * p.zh);
        PixelSurface zoom{out.data(), p.zw, p.zh};
        StretchPixels(zoom, {0, 0, p.zw, p.zh}, {const_cast<std::uint32_t*>(picture.data()), w, h}, p.from);
        for (auto [a, b] : p.lines()) DrawPixelLine(zoom, a.x, a.y, b.x, b.y, p.invert, 0);
        return out;
    }

    static std::string* tracePath_;
    static inline std::size_t linesSeen_ = 0;
};

std::string* ScreenCopyTest::tracePath_ = nullptr;

TEST_F(ScreenCopyTest, EveryCopyEqualsAFullReadWhileOthersDraw) {
    const int sw = x_->screenWidth(), sh = x_->screenHeight();
    const char* replay = std::getenv("ORBISK_SCREEN_COPY_SEED");
    const unsigned seed = replay ? static_cast<unsigned>(std::stoul(replay)) : std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    testx::Scribbler others(seed);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    const std::pair<int, int> sizes[] = {{200, 150}, {333, 217}, {sw, 90}};
    for (auto [w, h] : sizes) {
        Area area{pick(0, sw - w), pick(0, sh - h), w, h};
        HBITMAP held = nullptr;  // the copy before, as the program holds it
        std::vector<std::uint32_t> heldWant;  // the screen at its copy
        // The window's enlargement, the same from step to step as while the pointer moves; now
        // and then its size does not divide by the factor.
        const int m = pick(2, 5);
        const geometry::Area part = geometry::ZoomSource(w, h, m, pick(0, 1) == 0);
        Painting painting{{part.x, part.y, part.width, part.height}, part.width * m, part.height * m, m, pick(0, 2) > 0,
                          pick(0, 1) == 0, pick(0, 1) ? Extra::Nothing : static_cast<Extra>(pick(1, 3))};
        for (int step = 0; step < 120; ++step) {
            int deeds = pick(0, 3);
            for (int i = 0; i < deeds; ++i) others.act(area);
            int move = pick(0, 9);
            if (move < 5) {
                // Small steps, as a pointer moves: most of the area is reused.
                area.x = std::clamp(area.x + pick(-12, 12), 0, sw - w);
                area.y = std::clamp(area.y + pick(-12, 12), 0, sh - h);
            } else if (move == 5) {
                area = {pick(0, sw - w), pick(0, sh - h), w, h};
            } else if (move == 6) {
                // Partly off the screen: the layer reads what is on it, the rest is black.
                area.x = pick(-w / 2, sw - w / 2);
            } else if (move == 7) {
                // Straight up or down, as along a column.
                area.y = std::clamp(area.y + pick(-12, 12), 0, sh - h);
            }
            // The program's own frame is a change like any other's.
            bool frame = pick(0, 3) == 0;
            CRect frameRect{area.x + 3, area.y + 3, area.x + area.width - 3, area.y + area.height - 3};
            if (frame) DrawFrameOverlay(frameRect, true, CRect{});
            int keep = pick(0, 4);
            if (held && keep == 0) {
                // A bitmap written after the copy must not leak into the next one.
                HDC dc = CreateCompatibleDC(nullptr);
                HGDIOBJ old = SelectObject(dc, held);
                MoveToEx(dc, 0, 5, nullptr);
                LineTo(dc, w, 5);
                SelectObject(dc, old);
                DeleteDC(dc);
            }
            // Usually the program lets go of the old copy first; the clipboard keeps it longer.
            if (held && keep != 1) {
                DeleteObject(held);
                held = nullptr;
            }
            // A window beside the part shown keeps changing, as a video does: the copy need
            // read it only once something looks there.
            auto live = [&] {
                int x0 = part.x + part.width, bw = w - x0;
                Area band{area.x + x0, area.y, bw, h};
                int bx = pick(0, bw - 1), by = pick(0, h - 1);
                others.fillRect({band.x + bx, band.y + by, pick(1, bw - bx), pick(1, h - by)},
                                static_cast<std::uint32_t>(rng()) & 0xFFFFFFu);
            };
            if (pick(0, 1) == 0) live();
            // A tick asks where the pointer is first; that reply may stand for the copy's sync,
            // and its copy, replaced by the next tick's, may leave what changed beside the
            // zoom unread until a look. A refresh reads it all.
            if (pick(0, 1) == 0) {
                CPoint pointer;
                GetCursorPos(&pointer);
            }
            HBITMAP copy = Copy(area);
            std::vector<std::uint32_t> want = Truth(area);
            // The zoom is made from the copy as it lies in memory, before anything else reads it.
            if (pick(0, 1) == 0) {
                PixelRect shown{pick(0, w / 2), pick(0, h / 2), w / 3, h / 3};
                const Painting plain{shown, w, h, 1, false, false, Extra::Nothing};
                ASSERT_EQ(Painted(copy, plain), Painted(want, w, h, plain)) << "step " << step << ": the zoom";
            }
            // Painted as the window paints it, most steps, with an odd size once in a while.
            if (int paint = pick(0, 9); paint < 8) {
                Painting p = painting;
                if (paint == 0) p.zw += 1;
                ASSERT_EQ(Painted(copy, p), Painted(want, w, h, p)) << "step " << step << ": the painted zoom";
            }
            if (pick(0, 2) == 0) live();
            // Copied to the clipboard now and then, after more may have changed: the whole copy
            // is the screen as it was at the copy or as it is now, not a mix of the two.
            if (pick(0, 3) == 0) {
                std::vector<std::uint32_t> got = Pixels(copy), now = Truth(area);
                int wrong = 0, wrongNow = 0;
                for (std::size_t i = 0; i < now.size(); ++i) wrong += got[i] != want[i], wrongNow += got[i] != now[i];
                ASSERT_EQ(std::min(wrong, wrongNow), 0)
                    << "step " << step << ", area " << area.x << "," << area.y << " " << w << "x" << h;
            }
            if (frame) DrawFrameOverlay(frameRect, true, CRect{});
            if (held) DeleteObject(held);
            held = copy;
            heldWant = want;
            display::Settle();  // the handler ends
        }
        // Looked at once the frame is gone: as at the copy, or as now.
        std::vector<std::uint32_t> last = Pixels(held);
        ASSERT_TRUE(last == heldWant || last == Truth(area)) << "the last copy";
        DeleteObject(held);
        others.clear();
    }
}

// The core protocol's GrabServer; Xproto.h, which names it, clashes with the layer's BOOL.
constexpr unsigned char kGrabServer = 36;

// Counts the server grabs any client asks for, through RECORD, from construction to stop().
class GrabCounter {
public:
    GrabCounter() : control_(XOpenDisplay(nullptr)), data_(XOpenDisplay(nullptr)) {
        int major = 0, minor = 0;
        if (!control_ || !data_ || !XRecordQueryVersion(control_, &major, &minor)) return;
        XRecordRange* range = XRecordAllocRange();
        range->core_requests = {kGrabServer, kGrabServer};
        XRecordClientSpec all = XRecordAllClients;
        context_ = XRecordCreateContext(control_, 0, &all, 1, &range, 1);
        XFree(range);
        XSync(control_, False);
        // Enabling blocks its connection until the context is disabled from the other one.
        recorder_ = std::thread([this] {
            XRecordEnableContext(data_, context_, &GrabCounter::Seen, reinterpret_cast<XPointer>(this));
        });
        // Recording has begun once the server lists the context as enabled.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!enabled_ && std::chrono::steady_clock::now() < deadline) {
            XRecordState* state = nullptr;
            if (XRecordGetContext(control_, context_, &state) && state) {
                enabled_ = state->enabled;
                XRecordFreeState(state);
            }
        }
    }
    ~GrabCounter() {
        stop();
        if (data_) XCloseDisplay(data_);
        if (control_) XCloseDisplay(control_);
    }
    bool ready() const { return enabled_; }
    long stop() {
        if (recorder_.joinable()) {
            XRecordDisableContext(control_, context_);
            XSync(control_, False);
            recorder_.join();
            XRecordFreeContext(control_, context_);
        }
        return grabs_;
    }

private:
    static void Seen(XPointer self, XRecordInterceptData* d) {
        if (d->category == XRecordFromClient && d->data_len > 0 && d->data[0] == kGrabServer)
            ++reinterpret_cast<GrabCounter*>(self)->grabs_;
        XRecordFreeData(d);
    }
    Display* control_;
    Display* data_;
    XRecordContext context_ = 0;
    bool enabled_ = false;
    std::thread recorder_;
    std::atomic<long> grabs_ = 0;
};

TEST_F(ScreenCopyTest, FollowingLiveContentNeverHoldsUpAnotherClientsRoundTrips) {
    GrabCounter grabs;
    ASSERT_TRUE(grabs.ready()) << "the server has no RECORD";
    Area area{200, 150, 320, 240};
    // Another client, a video player, repaints a window inside the capture and waits for the
    // server each time, while the copies follow a moving pointer.
    std::atomic<bool> done = false;
    std::atomic<long> trips = 0;
    std::thread other([&, video = Area{area.x + 40, area.y + 30, 160, 120}] {
        testx::Scribbler player(4);
        for (std::uint32_t frame = 0; !done; ++frame) {
            player.fillRect({video.x + static_cast<int>(frame % 7) * 3, video.y, 100, 90}, 0x203040u + frame * 0x030507u);
            ++trips;
        }
    });
    // As long as the player takes for a few frames, and at least 60 ticks.
    const long tripsBefore = trips;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (int tick = 0; tick < 60 || (trips - tripsBefore < 5 && std::chrono::steady_clock::now() < deadline); ++tick) {
        area.x += tick % 4 < 2 ? 3 : -2;
        area.y += tick % 3 == 0 ? -4 : 2;
        CPoint pointer;
        GetCursorPos(&pointer);
        DeleteObject(Copy(area));
        display::Settle();
    }
    const long tripsWhileFollowing = trips - tripsBefore;
    done = true;
    other.join();
    EXPECT_EQ(grabs.stop(), 0) << "every grab stalls the other client's round trip";
    EXPECT_GE(tripsWhileFollowing, 5);
    // Drawn while the copies read: the copy after the player stopped has all of it.
    HBITMAP copy = Copy(area);
    EXPECT_EQ(Pixels(copy), Truth(area));
    DeleteObject(copy);
}

TEST_F(ScreenCopyTest, ReadsOnlyWhatChangedOrEverythingWithoutDamage) {
    Area area{300, 200, 240, 180};
    // What the server reports after a copy began is read again by the next one: the pattern
    // just painted may be.
    for (int settle = 0; settle < 2; ++settle) DeleteObject(Copy(area));
    Reads();
    const long whole = static_cast<long>(area.width) * area.height;
    struct Case {
        const char* why;
        int dx, dy;         // the area moves by this
        Area drawn;         // another client fills this first (empty: nothing)
        long withDamage;    // pixels read
    };
    const Case cases[] = {
        {"the same area of a still screen", 0, 0, {}, 0},
        {"moved right and down: two strips", 7, 5, {}, 7 * 180 + 233 * 5},
        {"a small change inside", 0, 0, {310, 220, 10, 6}, 60},
        {"a change outside the area", 0, 0, {10, 10, 30, 30}, 0},
        {"moved left and up, a change in what is reused", -4, -3, {400, 300, 5, 5}, 4 * 177 + 240 * 3 + 25},
        {"moved too far to share anything", 500, 0, {}, whole},
    };
    if (Disabled("MIT-SHM")) {
        ASSERT_FALSE(xconn::HasShm()) << "this bed's server has no MIT-SHM";
    }
    testx::Scribbler others(1);
    const bool damage = DamageOnServer();
    if (Disabled("DAMAGE")) {
        ASSERT_FALSE(damage) << "this bed's server has no DAMAGE";
    }
    for (const Case& c : cases) {
        if (c.drawn.width) others.fillRect(c.drawn, 0x123456);
        area.x += c.dx;
        area.y += c.dy;
        HBITMAP copy = Copy(area);
        EXPECT_EQ(ReadPixels(), damage ? c.withDamage : whole) << c.why;
        EXPECT_EQ(Pixels(copy), Truth(area)) << c.why;
        DeleteObject(copy);
    }
}

TEST_F(ScreenCopyTest, WhileFollowingChangesBesideThePartShownAreReadOnlyWhenLookedAt) {
    if (!DamageOnServer()) GTEST_SKIP() << "without DAMAGE every copy reads the whole area";
    const Area area{240, 160, 320, 240};
    // The window shows the middle at x4; a repaint beside it is no cost until a look there.
    const Painting zoom{{120, 90, 80, 60}, 320, 240, 4, true, false, Extra::Nothing};
    testx::Scribbler others(5);
    struct Case {
        const char* why;
        int dy;             // the area moves down by this
        Area inside, beside;  // another client fills these (width 0: nothing)
        long readForZoom;   // pixels the copy and the zoom read
    };
    const Case cases[] = {
        {"a change beside the part shown", 0, {}, {area.x + 10, area.y + 10, 30, 20}, 0},
        {"changes in it and beside it", 0, {area.x + 150, area.y + 100, 10, 10}, {area.x + 280, area.y + 200, 20, 20}, 100},
        {"moved down: the strip beside waits too", 3, {}, {}, 0},
        {"moved down beside a change", 2, {}, {area.x + 130, area.y + 236, 40, 6}, 0},
    };
    HBITMAP copy = Copy(area);
    Painted(copy, zoom);
    DeleteObject(copy);
    Area now = area;
    for (const Case& c : cases) {
        if (c.inside.width) others.fillRect(c.inside, 0x336699);
        if (c.beside.width) others.fillRect(c.beside, 0x996633);
        now.y += c.dy;
        Reads();
        CPoint pointer;
        GetCursorPos(&pointer);  // as a tick follows the pointer
        copy = Copy(now);
        const std::vector<std::uint32_t> want = Truth(now);
        EXPECT_EQ(Painted(copy, zoom), Painted(want, now.width, now.height, zoom)) << c.why;
        EXPECT_EQ(ReadPixels(), c.readForZoom) << c.why;
        // The clipboard sees it all.
        if (&c == &cases[0] || &c == &cases[3]) {
            EXPECT_EQ(Pixels(copy), want) << c.why << ": the whole";
            EXPECT_GT(ReadPixels(), 0) << c.why << ": the whole";
        }
        DeleteObject(copy);
        display::Settle();
    }
    // A refresh, with no pointer asked, reads everything at once: it may be looked at much later.
    others.fillRect({area.x + 20, now.y + 20, 10, 10}, 0x123123);
    Reads();
    copy = Copy(now);
    EXPECT_EQ(ReadPixels(), 100) << "a refresh";
    EXPECT_EQ(Pixels(copy), Truth(now)) << "a refresh";
    DeleteObject(copy);
}

TEST_F(ScreenCopyTest, WhileFollowingEachChangedPixelOfThePartShownIsReadOnce) {
    if (!DamageOnServer()) GTEST_SKIP() << "without DAMAGE every copy reads the whole area";
    Area now{240, 160, 320, 240};
    const Painting zoom{{120, 90, 80, 60}, 320, 240, 4, true, false, Extra::Nothing};
    auto shown = [&] { return Area{now.x + 120, now.y + 90, 80, 60}; };
    testx::Scribbler others(6);
    HBITMAP copy = Copy(now);
    Painted(copy, zoom);
    DeleteObject(copy);
    display::Settle();
    struct Case {
        const char* why;
        int dy;                      // the area moves down by this
        std::function<void()> draw;  // what another client draws first
        long readForZoom;
    };
    const Case cases[] = {
        // Many at once are kept as fewer, larger pieces, which must still leave out the part shown.
        {"many small changes above and below the part shown", 0,
         [&] {
             for (int i = 0; i < 24; ++i)
                 others.fillRect({now.x + 10 * i + 2, i % 2 ? now.y + 230 : now.y + 4, 4, 4}, 0x445566u + i);
         },
         0},
        // Left unread below the part shown, then drawn again as the part shown moves over it:
        // both the change kept and the one reported name it.
        {"a change left unread comes into view and changes again", 4,
         [&] { others.fillRect({shown().x + 10, shown().y + 61, 20, 2}, 0x665544); }, 40},
    };
    for (const Case& c : cases) {
        c.draw();
        if (c.dy) {
            // First a tick that leaves the change beside the part shown unread.
            Reads();
            CPoint pointer;
            GetCursorPos(&pointer);
            copy = Copy(now);
            Painted(copy, zoom);
            DeleteObject(copy);
            display::Settle();
            EXPECT_EQ(ReadPixels(), 0) << c.why << ": beside";
            others.fillRect({shown().x + 10, shown().y + 61, 20, 2}, 0x556677);
            now.y += c.dy;
        }
        Reads();
        CPoint pointer;
        GetCursorPos(&pointer);
        copy = Copy(now);
        const std::vector<std::uint32_t> want = Truth(now);
        EXPECT_EQ(Painted(copy, zoom), Painted(want, now.width, now.height, zoom)) << c.why;
        EXPECT_EQ(ReadPixels(), c.readForZoom) << c.why;
        EXPECT_EQ(Pixels(copy), want) << c.why << ": the whole";
        DeleteObject(copy);
        display::Settle();
    }
}

// Whether the layer waited for the server while `step` ran: the last request the server is
// known to have handled moves on only with a reply (or an event, and none comes here).
template <typename Step>
bool WaitedDuring(Step step) {
    unsigned long before = LastKnownRequestProcessed(xconn::Dpy());
    step();
    return LastKnownRequestProcessed(xconn::Dpy()) != before;
}

TEST_F(ScreenCopyTest, ACopyRightAfterThePointersReplyNeedsNoRoundTripOfItsOwn) {
    if (!DamageOnServer()) GTEST_SKIP() << "without DAMAGE every copy reads the whole area";
    Area area{120, 90, 200, 140};
    // Two held at once leave a spare segment in the pool: no copy below waits for a new one.
    HBITMAP spare = Copy(area), first = Copy(area);
    DeleteObject(spare);
    DeleteObject(first);
    testx::Scribbler others(2);
    CPoint pointer;
    struct Case {
        const char* why;
        int dx;           // the area moves by this; the strips it brings lie beside the part shown
        bool askPointer;  // as a tick does, just before the copy
        bool drawOwn;     // the layer draws on the screen in between
        bool endHandler;  // the handler ends in between
        bool drawnBeside; // another client draws outside the area first
        bool roundTrip;   // the copy makes sure the server is done first, or holds it
    };
    const Case cases[] = {
        {"the pointer's reply came after everything sent", 0, true, false, false, false, false},
        {"nothing asked since the last copy", 0, false, false, false, false, true},
        {"the layer drew after the pointer's reply", 0, true, true, false, false, true},
        {"the pointer was asked in a handler that ended", 0, true, false, true, false, true},
        {"another client drew beside the area: nothing to hold or read", 0, true, false, false, true, false},
        {"moved, right after the pointer's reply", 3, true, false, false, false, false},
        {"moved, nothing asked since the last copy", -3, false, false, false, false, true},
    };
    for (const Case& c : cases) {
        if (c.drawnBeside) others.fillRect({area.x + area.width + 5, area.y, 30, 30}, 0x405060);
        if (c.askPointer) GetCursorPos(&pointer);
        if (c.drawOwn) {
            // Outside the area, so the copy stays still, but a request all the same.
            DrawFrameOverlay(CRect{0, 0, 40, 40}, false, CRect{});
            GdiFlush();
            DrawFrameOverlay(CRect{0, 0, 40, 40}, false, CRect{});
            GdiFlush();
        }
        if (c.endHandler) display::Settle();
        area.x += c.dx;
        HBITMAP copy = nullptr;
        EXPECT_EQ(WaitedDuring([&] { copy = Copy(area); }), c.roundTrip) << c.why;
        EXPECT_EQ(Pixels(copy), Truth(area)) << c.why;
        DeleteObject(copy);
        // Drawn by another client once the copy is done: the next copy must see it.
        others.fillRect({area.x + 10, area.y + 10, 8, 8}, 0x102030 + static_cast<std::uint32_t>(&c - cases));
        HBITMAP after = Copy(area);
        EXPECT_EQ(Pixels(after), Truth(area)) << c.why << ": the change after it";
        DeleteObject(after);
    }
}

// While the program puts into its own window at every tick, drawing there is reported at each
// restart rather than as it comes; whatever another client draws there between two copies is
// read by the second all the same, also when the window is no longer put into, or has moved.
TEST_F(ScreenCopyTest, DrawingInTheProgramsOwnWindowIsReadWhetherItIsPutIntoOrNot) {
    if (!DamageOnServer()) GTEST_SKIP() << "without DAMAGE every copy reads the whole area";
    const Area area{200, 150, 320, 240};
    const PixelRect window{area.x + 40, area.y + 30, 200, 150}, moved{window.x + 30, window.y + 20, 200, 150};
    testx::Scribbler others(3);
    // A put as the layer sees it: told of, then drawn there (here by another client).
    auto put = [&](const PixelRect& at, std::uint32_t colour) {
        damage::OwnPut(at);
        others.fillRect({at.x, at.y, at.width, at.height}, colour);
    };
    struct Case {
        const char* why;
        bool put;     // the window was put into before the copy
        PixelRect at; // where the window is
    };
    const Case cases[] = {
        {"put into at every tick", true, window},
        {"no longer put into", false, window},
        {"put into again", true, window},
        {"moved", true, moved},
        {"moved back, and no longer put into", false, window},
    };
    put(window, 0x101010);
    DeleteObject(Copy(area));
    for (const Case& c : cases) {
        const auto n = static_cast<std::uint32_t>(&c - cases);
        if (c.put) put(c.at, 0x202020 + n);
        DeleteObject(Copy(area));
        others.fillRect({c.at.x + 10 + 8 * static_cast<int>(n), c.at.y + 10, 20, 20}, 0x30A050 + n);
        HBITMAP copy = Copy(area);
        EXPECT_EQ(Pixels(copy), Truth(area)) << c.why;
        DeleteObject(copy);
    }
    // A window no longer put into costs a still copy nothing.
    Reads();
    HBITMAP still = Copy(area);
    EXPECT_EQ(ReadPixels(), 0);
    EXPECT_EQ(Pixels(still), Truth(area));
    DeleteObject(still);
}

TEST_F(ScreenCopyTest, AFrameTakenAwayBeforeAnythingLooksCostsNoRead) {
    const Area area{200, 150, 300, 220};
    const CRect frame{230, 170, 470, 350};
    const CRect none{};
    struct Case {
        const char* why;
        CRect second;       // drawn after `frame` with a crosshair
        bool crosshair;     // the second drawing's
        CRect spared;       // the second drawing's
        bool lookBetween;   // a copy is taken between the two drawings
        bool costsNothing;  // the two never reach the server
    };
    const Case cases[] = {
        {"drawn and erased within one handler, as a tick does", frame, true, none, false, true},
        {"another frame: both stay", {240, 180, 460, 340}, true, none, false, false},
        {"the same frame without the crosshair", frame, false, none, false, false},
        {"the same frame sparing a window", frame, true, {300, 100, 400, 260}, false, false},
        {"a copy in between saw the frame", frame, true, none, true, false},
    };
    const bool damage = DamageOnServer();
    for (const Case& c : cases) {
        const std::vector<std::uint32_t> before = Truth(area);
        for (int settle = 0; settle < 2; ++settle) DeleteObject(Copy(area));
        Reads();
        DrawFrameOverlay(frame, true, none);
        if (c.lookBetween) {
            HBITMAP seen = Copy(area);
            EXPECT_EQ(Pixels(seen), Truth(area)) << c.why;
            DeleteObject(seen);
        }
        DrawFrameOverlay(c.second, c.crosshair, c.spared);
        GdiFlush();
        HBITMAP copy = Copy(area);
        EXPECT_EQ(Pixels(copy), Truth(area)) << c.why;
        if (damage) {
            EXPECT_EQ(ReadPixels() == 0, c.costsNothing) << c.why;
        }
        DeleteObject(copy);
        // Two different drawings stay on the screen: each goes again, for the next case.
        if (c.second != frame || !c.crosshair || c.spared != none) {
            DrawFrameOverlay(c.second, c.crosshair, c.spared);
            GdiFlush();
            DrawFrameOverlay(frame, true, none);
            GdiFlush();
        }
        XSync(xconn::Dpy(), False);  // our drawing is done before the other client looks
        EXPECT_EQ(Truth(area), before) << c.why << ": the screen is back as it was";
    }
}

}  // namespace
