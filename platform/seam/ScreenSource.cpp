/*
 * Holds the installed screen source and the hooks around it for the whole process. Start uses up
 * the starter, while an installed source serves until Reset or another Install destroys it, and
 * pointers from Current end with it. FromX and ToX ask for the layout on each call and return the
 * point unchanged when it is empty.
 */
#include "platform/seam/ScreenSource.h"

namespace {

std::unique_ptr<ScreenSource> g_source;
screensource::Starter g_starter;
std::function<void()> g_listener;
pointertrail::Sighting g_xPointer;

}  // namespace

namespace screensource {

ScreenSource* Current() { return g_source.get(); }
void Install(std::unique_ptr<ScreenSource> source) { g_source = std::move(source); }
void Reset() { g_source.reset(); }

void SetStarter(Starter starter) { g_starter = std::move(starter); }

void Start(const std::string& profilePath) {
    // Once: a second profile name must not ask the user again.
    Starter starter = std::move(g_starter);
    // A moved-from std::function has an unspecified value, so it is emptied explicitly; done
    // before the call, a nested Start finds nothing to run.
    g_starter = nullptr;
    if (starter) starter(profilePath);
}

void SetListener(std::function<void()> listener) { g_listener = std::move(listener); }

void Changed() {
    if (g_listener) g_listener();
}

}  // namespace screensource

namespace screensource {

namespace {

std::vector<desktoppixels::Monitor> CurrentLayout() { return g_source ? g_source->Layout() : std::vector<desktoppixels::Monitor>{}; }

}  // namespace

desktoppixels::Point FromX(desktoppixels::Point p) {
    std::vector<desktoppixels::Monitor> layout = CurrentLayout();
    return layout.empty() ? p : desktoppixels::FromX(layout, p);
}

desktoppixels::Point ToX(desktoppixels::Point p) {
    std::vector<desktoppixels::Monitor> layout = CurrentLayout();
    return layout.empty() ? p : desktoppixels::ToX(layout, p);
}

desktoppixels::Point Pointer(desktoppixels::Point fromX) {
    // Noted before the source is looked for, so X's last change is already dated when one is
    // installed.
    pointertrail::See(&g_xPointer, fromX.x, fromX.y, pointertrail::Now());
    if (!g_source) return fromX;
    const pointertrail::Sighting frames = g_source->CursorPos();
    const pointertrail::Sighting& at = pointertrail::Fresher(g_xPointer, frames);
    return {at.x, at.y};
}

desktoppixels::Point Extent(desktoppixels::Point xScreen) { return desktoppixels::Extent(CurrentLayout(), xScreen); }

}  // namespace screensource
