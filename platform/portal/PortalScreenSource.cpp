#include "platform/portal/PortalScreenSource.h"

#include <algorithm>
#include <chrono>
#include <optional>

#include "platform/ProfileStore.h"
#include "platform/seam/Monitors.h"

namespace portal {

namespace {

// Never in [Settings]: the token is the portal's, not one of the program's settings.
constexpr const char* kSection = "ScreenCast";
constexpr const char* kTokenKey = "RestoreToken";
// A cast the portal kept under a token opens again without asking anyone: try every so often
// until the desktop's services are back.
constexpr int kRetryMs = 2000;
// Such a reopening needs no person, so an answer that takes longer is one that will never come
// (a backend that died with the request): the next try goes to the one started since.
constexpr int kUnattendedMs = 5000;

}  // namespace

monitors::Area PlaceStream(const monitors::Area& offered, const std::vector<monitors::Area>& screen) {
    auto sameSize = [&](const monitors::Area& m) { return m.width == offered.width && m.height == offered.height; };
    auto scaled = [&](const monitors::Area& m) {
        return m.width > 0 && m.width < offered.width &&
               static_cast<long long>(m.width) * offered.height == static_cast<long long>(m.height) * offered.width;
    };
    auto at = [&](const monitors::Area& m) { return m.x == offered.x && m.y == offered.y; };
    // The surest first: the size and the place, the size, then the shape and the place, the shape.
    for (int pass = 0; pass < 4; ++pass)
        for (const monitors::Area& m : screen)
            if ((pass < 2 ? sameSize(m) : scaled(m)) && (pass % 2 == 1 || at(m))) return m;
    return offered;
}

PortalScreenSource::PortalScreenSource(std::string profilePath, Report report)
    : m_profilePath(std::move(profilePath)), m_report(std::move(report)) {
    m_retry.setSingleShot(true);
    m_retry.setInterval(kRetryMs);
    QObject::connect(&m_retry, &QTimer::timeout, [this] { Open(true); });
    m_giveUp.setSingleShot(true);
    m_giveUp.setInterval(kUnattendedMs);
    QObject::connect(&m_giveUp, &QTimer::timeout, [this] {
        if (m_state == State::Asking) Lose("the portal did not answer");
    });
    Open(false);
}

PortalScreenSource::~PortalScreenSource() = default;

std::string PortalScreenSource::SavedToken() const {
    return ProfileStore(m_profilePath).ReadText(kSection, kTokenKey).value_or("");
}

// Neither the handshake nor the stream is ever replaced from inside its own callbacks: this
// runs from the timer, a key or the constructor.
void PortalScreenSource::Open(bool unattended) {
    m_retry.stop();
    m_giveUp.stop();
    if (unattended) m_giveUp.start();
    m_framesBefore = Frames();
    m_monitors.clear();
    m_state = State::Asking;
    m_handshake = std::make_unique<CastHandshake>(
        SavedToken(), [this](CastOffer offer) { OnOffer(std::move(offer)); },
        [this] { Lose("the screen cast ended"); });
}

void PortalScreenSource::OnOffer(CastOffer offer) {
    m_giveUp.stop();
    if (!offer.ok) {
        m_refused = offer.refused;
        return Lose(offer.error);
    }
    // A token is good for one use; the portal hands out the next one with each start.
    if (!offer.restoreToken.empty()) ProfileStore(m_profilePath).WriteText(kSection, kTokenKey, offer.restoreToken);
    m_screen = monitors::All();
    for (const StreamOffer& s : offer.streams) {
        monitors::Area at = PlaceStream({s.x, s.y, s.width, s.height}, m_screen);
        auto same = [&](const monitors::Area& m) { return m.x == at.x && m.y == at.y && m.width == at.width && m.height == at.height; };
        auto found = std::find_if(m_screen.begin(), m_screen.end(), same);
        std::size_t screen = static_cast<std::size_t>(found - m_screen.begin());
        if (found == m_screen.end()) m_screen.push_back(at);
        m_monitors.push_back({std::make_unique<PipeWireStream>(s.pipewireFd, s.node), screen});
        m_monitors.back().stream->SetListener([this] { OnStreamEvent(); });
    }
    if (Failed()) return Lose("the screen-cast stream failed");
    m_state = State::Streaming;
    m_refused = false;
}

void PortalScreenSource::OnStreamEvent() {
    if (m_state != State::Streaming) return;
    if (Failed()) return Lose("the screen-cast stream ended");
    // The first picture: the cast works again, and a later loss is news.
    m_lost.clear();
    m_told = false;
    screensource::Changed();
}

void PortalScreenSource::Lose(const std::string& why) {
    if (m_state == State::Lost) return;
    m_state = State::Lost;
    if (m_lost.empty()) m_lost = why;
    if (!m_told) {
        m_told = true;
        m_report(why);
    }
    // Asking the user again unbidden would put a dialog in their face every few seconds; a kept
    // choice opens without one.
    if (!m_refused && !SavedToken().empty()) m_retry.start();
    screensource::Changed();
}

void PortalScreenSource::AskAgain() {
    if (m_state == State::Lost) Open(false);
}

// One monitor's stream lost is the cast lost: it is opened again whole.
bool PortalScreenSource::Failed() const {
    return std::any_of(m_monitors.begin(), m_monitors.end(), [](const Monitor& m) { return m.stream->Failed(); });
}

bool PortalScreenSource::HasPicture() const {
    return m_state == State::Streaming && !Failed() &&
           std::any_of(m_monitors.begin(), m_monitors.end(), [](const Monitor& m) { return m.stream->Latest().shown; });
}

std::vector<desktoppixels::Monitor> PortalScreenSource::Placed() const {
    std::vector<monitors::Area> sizes(m_screen.size());
    for (const Monitor& m : m_monitors) {
        const Frame& f = m.stream->Latest();
        if (f.shown) sizes[m.screen] = {0, 0, f.width, f.height};
    }
    return desktoppixels::Layout(m_screen, sizes);
}

// A stream at scale 1 everywhere leaves X's coordinates as they are.
std::vector<desktoppixels::Monitor> PortalScreenSource::Layout() const {
    if (m_state != State::Streaming) return {};
    std::vector<desktoppixels::Monitor> placed = Placed();
    bool same = std::all_of(placed.begin(), placed.end(), [](const desktoppixels::Monitor& m) {
        return m.x.x == m.pixels.x && m.x.y == m.pixels.y && m.x.width == m.pixels.width && m.x.height == m.pixels.height;
    });
    return same ? std::vector<desktoppixels::Monitor>{} : placed;
}

bool PortalScreenSource::Read(std::uint32_t* dst, int dstWidth, int dx, int dy, int w, int h, int sx, int sy) {
    if (!HasPicture()) return false;
    for (int row = 0; row < h; ++row) {
        std::uint32_t* out = dst + static_cast<std::size_t>(dy + row) * dstWidth + dx;
        std::fill(out, out + w, 0u);
    }
    std::vector<desktoppixels::Monitor> placed = Placed();
    for (const Monitor& m : m_monitors) {
        const Frame& f = m.stream->Latest();
        if (!f.shown) continue;
        // Frame coordinates of the area; only its part on this monitor is read.
        const monitors::Area& at = placed[m.screen].pixels;
        int fx = sx - at.x, fy = sy - at.y;
        int x0 = std::max(fx, 0), x1 = std::min(fx + w, f.width);
        int y0 = std::max(fy, 0), y1 = std::min(fy + h, f.height);
        for (int y = y0; y < y1 && x0 < x1; ++y)
            m.stream->ReadRow(y, x0, x1, dst + static_cast<std::size_t>(dy + y - fy) * dstWidth + dx + (x0 - fx));
    }
    return true;
}

// Wherever a frame carried the pointer: the compositor knows it over every window, X only over
// its own. The monitor whose frame has it last is where it is, unless X has heard it move since.
bool PortalScreenSource::CursorPos(desktoppixels::Point fromX, int* x, int* y) {
    std::optional<desktoppixels::Stamped> cast;
    const Monitor* at = nullptr;
    if (m_state == State::Streaming && !Failed())
        for (const Monitor& m : m_monitors)
            if (m.stream->Pointer().known && (!at || m.stream->Pointer().when > at->stream->Pointer().when)) at = &m;
    if (at) {
        const monitors::Area& placed = Placed()[at->screen].pixels;
        cast = {{at->stream->Pointer().x + placed.x, at->stream->Pointer().y + placed.y}, at->stream->Pointer().when};
    }
    std::int64_t now = std::chrono::steady_clock::now().time_since_epoch().count();
    desktoppixels::Point p = m_pointer.Pick(fromX, cast, now);
    *x = p.x;
    *y = p.y;
    return at != nullptr;
}

unsigned PortalScreenSource::Frames() const {
    unsigned n = m_framesBefore;
    for (const Monitor& m : m_monitors) n += m.stream->Latest().serial;
    return n;
}

std::string PortalScreenSource::Notice() const {
    const char* again = "Press F5 to ask again.";
    switch (m_state) {
        case State::Streaming:
            if (HasPicture()) return {};
            return "Waiting for the desktop's first picture...\n" + std::string(again);
        case State::Asking:
            if (!m_lost.empty()) return "No screen picture: " + m_lost + "; trying again.\n" + again;
            return "Asking the desktop to share the screen...";
        case State::Lost:
            if (m_retry.isActive()) return "No screen picture: " + m_lost + "; trying again.\n" + again;
            return "No screen picture: " + m_lost + ".\n" + again;
    }
    return {};
}

}  // namespace portal
