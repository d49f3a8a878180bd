#include "platform/portal/PortalScreenSource.h"

#include <algorithm>

#include "platform/ProfileStore.h"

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
    if (m_stream) m_framesBefore += m_stream->Latest().serial;
    m_stream.reset();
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
    m_x = offer.x;
    m_y = offer.y;
    m_stream = std::make_unique<PipeWireStream>(offer.pipewireFd, offer.node);
    if (m_stream->Failed()) return Lose("the screen-cast stream failed");
    m_stream->SetListener([this] { OnStreamEvent(); });
    m_state = State::Streaming;
    m_refused = false;
}

void PortalScreenSource::OnStreamEvent() {
    if (!m_stream || m_state != State::Streaming) return;
    if (m_stream->Failed()) return Lose("the screen-cast stream ended");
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

bool PortalScreenSource::HasPicture() const {
    return m_state == State::Streaming && !m_stream->Failed() && m_stream->Latest().shown;
}

bool PortalScreenSource::Read(std::uint32_t* dst, int dstWidth, int dx, int dy, int w, int h, int sx, int sy) {
    if (!HasPicture()) return false;
    const Frame& f = m_stream->Latest();
    // Frame coordinates of the area; what lies outside the frame is black.
    int fx = sx - m_x, fy = sy - m_y;
    int x0 = std::max(fx, 0), x1 = std::min(fx + w, f.width);
    for (int row = 0; row < h; ++row) {
        std::uint32_t* out = dst + static_cast<std::size_t>(dy + row) * dstWidth + dx;
        std::fill(out, out + w, 0u);
        int y = fy + row;
        if (y < 0 || y >= f.height || x0 >= x1) continue;
        m_stream->ReadRow(y, x0, x1, out + (x0 - fx));
    }
    return true;
}

// Wherever a frame carried the pointer: the compositor knows it over every window, X only over
// its own.
bool PortalScreenSource::CursorPos(int* x, int* y) {
    if (m_state != State::Streaming || m_stream->Failed()) return false;
    const Cursor& c = m_stream->Pointer();
    if (!c.known) return false;
    *x = c.x + m_x;
    *y = c.y + m_y;
    return true;
}

unsigned PortalScreenSource::Frames() const { return m_framesBefore + (m_stream ? m_stream->Latest().serial : 0); }

std::string PortalScreenSource::Notice() const {
    const char* again = "Press F5 to ask again.";
    switch (m_state) {
        case State::Streaming:
            if (m_stream->Latest().shown) return {};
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
