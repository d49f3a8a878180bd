// The portal streams' latest frames as the screen: each monitor's stream lies where its monitor
// is, at the frames' own pixels (more than X's coordinates on a scaled monitor); what no stream
// covers is black. The source is there from the
// start, while the portal is still asking; when the cast is lost it says so once, shows why in
// the window, and opens the cast again.
// This folder may use Qt Core and Qt D-Bus (the portal speaks D-Bus, and the stream runs from
// Qt's event loop) and libpipewire; never Qt Widgets or Gui, never X11, no other backend.
#pragma once

#include <QTimer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/portal/PipeWireStream.h"
#include "platform/portal/ScreenCastPortal.h"
#include "platform/seam/Monitors.h"
#include "platform/seam/NewestPointer.h"
#include "platform/seam/ScreenSource.h"

namespace portal {

// Where a monitor's stream lies on the X screen: the monitor the portal's position and size
// name; else the monitor of the stream's size, since the wlroots portal places every output
// at 0,0; else one of its shape but smaller (a scaled monitor, whose frames have more pixels
// than X has coordinates), at the portal's position first; else where the portal says.
monitors::Area PlaceStream(const monitors::Area& offered, const std::vector<monitors::Area>& screen);

class PortalScreenSource : public ScreenSource {
public:
    using Report = std::function<void(const std::string& why)>;
    PortalScreenSource(std::string profilePath, Report report);
    ~PortalScreenSource() override;

    bool Read(std::uint32_t* dst, int dstWidth, int dx, int dy, int w, int h, int sx, int sy) override;
    bool CursorPos(desktoppixels::Point fromX, int* x, int* y) override;
    unsigned Frames() const override;
    bool HasPicture() const override;
    std::string Notice() const override;
    void AskAgain() override;
    std::vector<desktoppixels::Monitor> Layout() const override;

private:
    enum class State { Asking, Streaming, Lost };

    // unattended: a reopening of its own, which gives up when the portal is slow to answer.
    void Open(bool unattended);
    void OnOffer(CastOffer offer);
    void OnStreamEvent();
    void Lose(const std::string& why);
    std::string SavedToken() const;

    std::string m_profilePath;
    Report m_report;
    State m_state = State::Asking;
    std::unique_ptr<CastHandshake> m_handshake;
    struct Monitor {
        std::unique_ptr<PipeWireStream> stream;
        std::size_t screen = 0;  // its monitor in m_screen
    };
    bool Failed() const;
    // Every monitor among the desktop's pixels, those of m_screen in its order.
    std::vector<desktoppixels::Monitor> Placed() const;
    std::vector<monitors::Area> m_screen;  // X's monitors, and any stream placed off them
    std::vector<Monitor> m_monitors;
    unsigned m_framesBefore = 0;  // of the streams before this one
    std::string m_lost;           // why the last cast was lost, until a picture comes
    bool m_refused = false;
    bool m_told = false;          // the loss was reported
    QTimer m_retry;
    QTimer m_giveUp;
    desktoppixels::NewestPointer m_pointer;
};

}  // namespace portal
