// Drives a headless mutter as a remote-desktop client does, through its own D-Bus services: input
// through a RemoteDesktop session, and what each monitor shows through a ScreenCast stream of
// that session (the pointer left out). Arguments: the monitors' connectors (Meta-0 ...).
// Prints "ready" once every stream has sent a frame, then reads one command a line from stdin:
//   monitors              one line "X Y W H S" a monitor: where its stream lies, in its pixels,
//                         and the scale mutter gives it
//   move X Y              the pointer to (X, Y) of the desktop
//   press, release        the left button
//   key KEYSYM            a key (an X keysym, in decimal) pressed and released
//   frame PATH X Y W H    writes that area of the latest frames to PATH as a binary PPM;
//                         what lies on no monitor is black
// and prints "ok", or "error: why". Ends the sessions when stdin closes.
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QEventLoop>
#include <QSocketNotifier>
#include <QTimer>

#include <pipewire/pipewire.h>
#include <spa/param/video/format-utils.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

const QString kService = "org.gnome.Mutter.ScreenCast";

// One recorded output. PipeWire gets a pointer to this object as callback data, and the stream's
// hook lives inside it, so it must stay at one address until the stream is destroyed. Position and
// size stay 0 when mutter's answer lacks them, and then monitorAt() never picks this monitor.
struct Monitor {
    QString connector;
    QString streamPath;
    int x = 0, y = 0, width = 0, height = 0;
    uint32_t node = 0;
    pw_stream* stream = nullptr;
    spa_hook listener{};
    // Filled and read in the stream callbacks on PipeWire's thread, hence not under the lock.
    spa_video_info_raw format{};
    std::mutex lock;  // frame and frameWidth/Height, written on PipeWire's thread
    std::vector<uint32_t> frame;
    int frameWidth = 0, frameHeight = 0;
    // Set by the first copied frame and not cleared afterwards; waitForFrames() polls it under the
    // lock.
    bool hasFrame = false;
};

// Runs on PipeWire's thread when a format is agreed. It keeps the parsed format for OnProcess and
// answers with the kinds of buffer the stream accepts. A null param means the format was
// withdrawn, so there is nothing to parse.
void OnParamChanged(void* data, uint32_t id, const spa_pod* param) {
    auto* m = static_cast<Monitor*>(data);
    if (!param || id != SPA_PARAM_Format) return;
    if (spa_format_video_raw_parse(param, &m->format) < 0) return;
    uint8_t buffer[256];
    spa_pod_builder b = SPA_POD_BUILDER_INIT(buffer, sizeof buffer);
    // The data type is a bit mask, one bit per kind. Asking for shared or plain memory alone keeps
    // GPU buffers out, since OnProcess reads pixels through an ordinary pointer.
    const spa_pod* params[1] = {static_cast<const spa_pod*>(spa_pod_builder_add_object(
        &b, SPA_TYPE_OBJECT_ParamBuffers, SPA_PARAM_Buffers, SPA_PARAM_BUFFERS_dataType,
        SPA_POD_Int((1 << SPA_DATA_MemFd) | (1 << SPA_DATA_MemPtr))))};
    pw_stream_update_params(m->stream, params, 1);
}

// Runs on PipeWire's thread: empties the queue down to its newest buffer, converts that to
// 0xRRGGBB pixels in the monitor's frame and hands the buffer back.
void OnProcess(void* data) {
    auto* m = static_cast<Monitor*>(data);
    pw_buffer* newest = nullptr;
    // Only the newest buffer matters; older ones go straight back.
    while (pw_buffer* b = pw_stream_dequeue_buffer(m->stream)) {
        if (newest) pw_stream_queue_buffer(m->stream, newest);
        newest = b;
    }
    if (!newest) return;
    spa_data& d = newest->buffer->datas[0];
    int w = static_cast<int>(m->format.size.width), h = static_cast<int>(m->format.size.height);
    int stride = d.chunk->stride;
    bool bgr = m->format.format == SPA_VIDEO_FORMAT_BGRx || m->format.format == SPA_VIDEO_FORMAT_BGRA;
    // Rows may be padded, so the stride can exceed w * 4: a width of 1920 needs at least 7680
    // bytes. The product is taken in 64 bits so that it cannot overflow an int. A buffer that
    // fails these tests leaves the previous frame in place.
    if (d.data && d.chunk->size > 0 && stride >= w * 4 && static_cast<int64_t>(stride) * h <= d.maxsize) {
        const auto* base = static_cast<const uint8_t*>(d.data) + d.chunk->offset;
        // Pixels and dimensions change under one lock, because writeFrame() computes its index
        // from frameWidth and would otherwise mix an old width with new pixels.
        std::lock_guard<std::mutex> guard(m->lock);
        m->frame.resize(static_cast<size_t>(w) * h);
        for (int y = 0; y < h; ++y) {
            const uint8_t* in = base + static_cast<size_t>(y) * stride;
            uint32_t* out = m->frame.data() + static_cast<size_t>(y) * w;
            // The fourth byte, alpha or padding, is dropped. In a BGR format the bytes 30 20 10 FF
            // (hex) become 0x102030.
            for (int x = 0; x < w; ++x, in += 4)
                out[x] = bgr ? (uint32_t{in[2]} << 16 | uint32_t{in[1]} << 8 | in[0])
                             : (uint32_t{in[0]} << 16 | uint32_t{in[1]} << 8 | in[2]);
        }
        m->frameWidth = w;
        m->frameHeight = h;
        m->hasFrame = true;
    }
    // Reached for skipped buffers as well: one that is not queued again is lost to the stream,
    // which would soon have none left to fill.
    pw_stream_queue_buffer(m->stream, newest);
}

// PipeWire keeps a pointer to this table instead of copying it, so it has to outlive the streams.
// Callbacks not set here stay null and are not called.
const pw_stream_events kStreamEvents = [] {
    pw_stream_events e{};
    e.version = PW_VERSION_STREAM_EVENTS;
    e.param_changed = OnParamChanged;
    e.process = OnProcess;
    return e;
}();


// Reads the stream's property map with a blocking call. On failure the map is empty, its lookups
// give invalid variants, and Pair() then leaves the monitor's numbers untouched.
QVariantMap Parameters(const QString& streamPath) {
    QDBusInterface props(kService, streamPath, "org.freedesktop.DBus.Properties");
    QDBusReply<QDBusVariant> reply = props.call("Get", "org.gnome.Mutter.ScreenCast.Stream", "Parameters");
    if (!reply.isValid()) return {};
    return qdbus_cast<QVariantMap>(reply.value().variant().value<QDBusArgument>());
}

// Each connector's scale, from the logical monitors of DisplayConfig's current state.
std::map<QString, double> Scales() {
    QDBusInterface config("org.gnome.Mutter.DisplayConfig", "/org/gnome/Mutter/DisplayConfig",
                          "org.gnome.Mutter.DisplayConfig");
    QDBusMessage reply = config.call("GetCurrentState");
    std::map<QString, double> scales;
    // The logical monitors are the third value of the reply, so a shorter reply or an error gives
    // an empty map.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() < 3) return scales;
    const QDBusArgument logical = reply.arguments().at(2).value<QDBusArgument>();
    logical.beginArray();
    // Demarshalling follows the wire order, so the reads below must match the structure field by
    // field: position, scale, transform, primary flag, the list of monitors, then properties.
    while (!logical.atEnd()) {
        int x = 0, y = 0;
        double scale = 1;
        uint transform = 0;
        bool primary = false;
        logical.beginStructure();
        logical >> x >> y >> scale >> transform >> primary;
        logical.beginArray();
        while (!logical.atEnd()) {
            QString connector, vendor, product, serial;
            logical.beginStructure();
            logical >> connector >> vendor >> product >> serial;
            logical.endStructure();
            // Mirrored outputs share one logical monitor, so several connectors can get the same
            // scale.
            scales[connector] = scale;
        }
        logical.endArray();
        // Not used; read to consume the structure's last field.
        QVariantMap properties;
        logical >> properties;
        logical.endStructure();
    }
    logical.endArray();
    return scales;
}

// Unpacks a D-Bus structure of two ints. When v holds no such argument, as with a missing key, a
// and b keep their values.
bool Pair(const QVariant& v, int& a, int& b) {
    if (!v.canConvert<QDBusArgument>()) return false;
    const QDBusArgument arg = v.value<QDBusArgument>();
    arg.beginStructure();
    arg >> a >> b;
    arg.endStructure();
    return true;
}

}  // namespace

// Owns the two D-Bus sessions and the PipeWire connection. Its methods run on the main thread;
// they meet the stream callbacks through each Monitor's lock and the thread loop's own lock.
class Remote : public QObject {
    Q_OBJECT
public:
    // Also cleans up after a start() that returned early, which is why stop() checks each pointer
    // before using it.
    ~Remote() override { stop(); }
    bool start(const QStringList& connectors);
    std::string run(const std::string& line);

public slots:
    void streamAdded(const QDBusMessage& message);

private:
    void stop();
    bool connectStream(Monitor& m);
    bool waitForFrames();
    Monitor* monitorAt(int x, int y);
    std::string writeFrame(const std::string& path, int x, int y, int w, int h);
    bool call(const QString& method, const QVariantList& args);

    QDBusConnection bus_ = QDBusConnection::sessionBus();
    // desktop_ carries the input calls plus Start and Stop; cast_ is used to request the monitor
    // streams.
    std::unique_ptr<QDBusInterface> desktop_, cast_;
    // Held by pointer so that a Monitor does not move when the vector grows.
    std::vector<std::unique_ptr<Monitor>> monitors_;
    pw_thread_loop* loop_ = nullptr;
    pw_context* context_ = nullptr;
    pw_core* core_ = nullptr;
};

// Order matters: create both sessions, request the streams and subscribe to their signals, bring
// PipeWire up, and only then start. False at the first step that fails; the destructor undoes what
// was done.
bool Remote::start(const QStringList& connectors) {
    QDBusInterface rd("org.gnome.Mutter.RemoteDesktop", "/org/gnome/Mutter/RemoteDesktop",
                      "org.gnome.Mutter.RemoteDesktop", bus_);
    QDBusReply<QDBusObjectPath> rdPath = rd.call("CreateSession");
    if (!rdPath.isValid()) return false;
    desktop_ = std::make_unique<QDBusInterface>("org.gnome.Mutter.RemoteDesktop", rdPath.value().path(),
                                                "org.gnome.Mutter.RemoteDesktop.Session", bus_);
    // This id ties the screen cast to the input session. run() relies on the tie when it names a
    // cast stream in a pointer motion call.
    QString id = desktop_->property("SessionId").toString();
    QDBusInterface sc(kService, "/org/gnome/Mutter/ScreenCast", "org.gnome.Mutter.ScreenCast", bus_);
    QDBusReply<QDBusObjectPath> scPath = sc.call("CreateSession", QVariantMap{{"remote-desktop-session-id", id}});
    if (!scPath.isValid()) return false;
    cast_ = std::make_unique<QDBusInterface>(kService, scPath.value().path(), "org.gnome.Mutter.ScreenCast.Session", bus_);
    for (const QString& connector : connectors) {
        // Hidden: the reference is what the windows show, not where the pointer is.
        QDBusReply<QDBusObjectPath> stream =
            cast_->call("RecordMonitor", connector, QVariantMap{{"cursor-mode", QVariant::fromValue(uint32_t{0})}});
        if (!stream.isValid()) {
            std::fprintf(stderr, "mutter-remote: no stream for %s: %s\n", qPrintable(connector),
                         qPrintable(stream.error().message()));
            return false;
        }
        auto m = std::make_unique<Monitor>();
        m->connector = connector;
        m->streamPath = stream.value().path();
        // Subscribed before Start, since the signal carrying the node id could otherwise go by
        // unheard.
        bus_.connect(kService, m->streamPath, "org.gnome.Mutter.ScreenCast.Stream", "PipeWireStreamAdded", this,
                     SLOT(streamAdded(QDBusMessage)));
        monitors_.push_back(std::move(m));
    }
    pw_init(nullptr, nullptr);
    loop_ = pw_thread_loop_new("mutter-remote", nullptr);
    context_ = pw_context_new(pw_thread_loop_get_loop(loop_), nullptr, 0);
    // The loop's thread is not running yet, so the context and core can be set up without its
    // lock.
    core_ = pw_context_connect(context_, nullptr, 0);
    if (!core_ || pw_thread_loop_start(loop_) != 0) {
        std::fprintf(stderr, "mutter-remote: no PipeWire\n");
        return false;
    }
    // Starting the input session starts its screen cast too.
    if (!call("Start", {})) return false;
    // The signals that connect the streams are delivered by the event loop in here.
    return waitForFrames();
}

// One slot serves all streams, told apart by the object path that sent the signal. The first
// argument is the PipeWire node to connect to. A failed connection is just reported here; that
// monitor then never gets a frame, and start() fails when waitForFrames() times out.
void Remote::streamAdded(const QDBusMessage& message) {
    for (auto& m : monitors_) {
        if (m->streamPath != message.path() || message.arguments().isEmpty()) continue;
        m->node = message.arguments().first().toUInt();
        QVariantMap p = Parameters(m->streamPath);
        Pair(p.value("position"), m->x, m->y);
        Pair(p.value("size"), m->width, m->height);
        if (!connectStream(*m)) std::fprintf(stderr, "mutter-remote: cannot connect to node %u\n", m->node);
    }
}

bool Remote::connectStream(Monitor& m) {
    // The loop's thread is already running, so the stream calls need its lock until the connection
    // has been requested.
    pw_thread_loop_lock(loop_);
    m.stream = pw_stream_new(core_, "orbisk-reference",
                             pw_properties_new(PW_KEY_MEDIA_TYPE, "Video", PW_KEY_MEDIA_CATEGORY, "Capture", nullptr));
    pw_stream_add_listener(m.stream, &m.listener, &kStreamEvents, &m);
    uint8_t buffer[1024];
    spa_pod_builder b = SPA_POD_BUILDER_INIT(buffer, sizeof buffer);
    spa_rectangle size = SPA_RECTANGLE(static_cast<uint32_t>(m.width), static_cast<uint32_t>(m.height));
    spa_rectangle least = SPA_RECTANGLE(1, 1), most = SPA_RECTANGLE(16384, 16384);
    // A high ceiling on the rate: mutter sends no frame sooner than the rate allows.
    spa_fraction rate = SPA_FRACTION(60, 1), slowest = SPA_FRACTION(0, 1), fastest = SPA_FRACTION(1000, 1);
    // The 5 counts the default and its four alternatives, which is why BGRx stands twice. All four
    // have four bytes a pixel, as OnProcess assumes in its stride test and its step; a format of
    // another size would need changes there.
    const spa_pod* params[1] = {static_cast<const spa_pod*>(spa_pod_builder_add_object(
        &b, SPA_TYPE_OBJECT_Format, SPA_PARAM_EnumFormat, SPA_FORMAT_mediaType, SPA_POD_Id(SPA_MEDIA_TYPE_video),
        SPA_FORMAT_mediaSubtype, SPA_POD_Id(SPA_MEDIA_SUBTYPE_raw), SPA_FORMAT_VIDEO_format,
        SPA_POD_CHOICE_ENUM_Id(5, SPA_VIDEO_FORMAT_BGRx, SPA_VIDEO_FORMAT_BGRx, SPA_VIDEO_FORMAT_BGRA,
                               SPA_VIDEO_FORMAT_RGBx, SPA_VIDEO_FORMAT_RGBA),
        SPA_FORMAT_VIDEO_size, SPA_POD_CHOICE_RANGE_Rectangle(&size, &least, &most), SPA_FORMAT_VIDEO_framerate,
        SPA_POD_CHOICE_RANGE_Fraction(&rate, &slowest, &fastest)))};
    // MAP_BUFFERS makes PipeWire map shared memory, which gives OnProcess its data pointer. A
    // result of 0 means the request was taken, not that frames are flowing.
    int result = pw_stream_connect(m.stream, PW_DIRECTION_INPUT, m.node,
                                   static_cast<pw_stream_flags>(PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_MAP_BUFFERS),
                                   params, 1);
    pw_thread_loop_unlock(loop_);
    return result == 0;
}

// Runs a nested event loop, so that streamAdded() can be called meanwhile, until each monitor has
// a frame. It polls because the PipeWire thread sets hasFrame without signalling this one.
bool Remote::waitForFrames() {
    QEventLoop wait;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &wait, [&] {
        bool all = true;
        for (auto& m : monitors_) {
            std::lock_guard<std::mutex> guard(m->lock);
            all = all && m->hasFrame;
        }
        if (all) wait.quit();
    });
    // After 20 seconds the loop ends with 1, where quit() gives 0. With wait as its context, the
    // timer cannot fire once this function has returned.
    QTimer::singleShot(20000, &wait, [&] { wait.exit(1); });
    poll.start(20);
    if (wait.exec() == 0) return true;
    std::fprintf(stderr, "mutter-remote: no frame from every monitor\n");
    return false;
}

// The thread is stopped first, so no callback runs during the teardown and no lock is needed.
// Streams go before the core, context and loop they depend on, and before the Monitors that hold
// their hooks. Pointers are reset, so a second call does nothing.
void Remote::stop() {
    if (loop_) pw_thread_loop_stop(loop_);
    for (auto& m : monitors_)
        if (m->stream) pw_stream_destroy(m->stream);
    if (core_) pw_core_disconnect(core_);
    if (context_) pw_context_destroy(context_);
    if (loop_) pw_thread_loop_destroy(loop_);
    loop_ = nullptr;
    context_ = nullptr;
    core_ = nullptr;
    monitors_.clear();
    if (desktop_) desktop_->call("Stop");
    desktop_.reset();
}

// Blocks until mutter answers and prints the reason for an error. Needs desktop_, so start() must
// have created the session.
bool Remote::call(const QString& method, const QVariantList& args) {
    QDBusMessage reply = desktop_->callWithArgumentList(QDBus::Block, method, args);
    if (reply.type() == QDBusMessage::ErrorMessage) {
        std::fprintf(stderr, "mutter-remote: %s: %s\n", qPrintable(method), qPrintable(reply.errorMessage()));
        return false;
    }
    return true;
}

// Right and bottom edges are exclusive: with 1920 pixel wide monitors at x = 0 and x = 1920, 1919
// falls on the first and 1920 on the second. Null in a gap between monitors.
Monitor* Remote::monitorAt(int x, int y) {
    for (auto& m : monitors_)
        if (x >= m->x && y >= m->y && x < m->x + m->width && y < m->y + m->height) return m.get();
    return nullptr;
}

std::string Remote::writeFrame(const std::string& path, int x, int y, int w, int h) {
    if (w <= 0 || h <= 0) return "error: empty area";
    // Zeroed, so pixels that no frame covers stay black.
    std::vector<uint8_t> rgb(static_cast<size_t>(w) * h * 3, 0);
    for (auto& m : monitors_) {
        // Locked one monitor at a time, so an area spanning two may combine frames of slightly
        // different moments.
        std::lock_guard<std::mutex> guard(m->lock);
        for (int row = 0; row < h; ++row) {
            int fy = y + row - m->y;
            if (fy < 0 || fy >= m->frameHeight) continue;
            for (int col = 0; col < w; ++col) {
                // From the desktop to the monitor's own frame: for an area at x = 1900 and a
                // monitor at 1920, column 30 is frame column 10, while columns 0 to 19 are
                // negative and skipped.
                int fx = x + col - m->x;
                if (fx < 0 || fx >= m->frameWidth) continue;
                uint32_t p = m->frame[static_cast<size_t>(fy) * m->frameWidth + fx];
                uint8_t* out = &rgb[(static_cast<size_t>(row) * w + col) * 3];
                out[0] = static_cast<uint8_t>(p >> 16);
                out[1] = static_cast<uint8_t>(p >> 8);
                out[2] = static_cast<uint8_t>(p);
            }
        }
    }
    // Written beside the target and then renamed over it, so a reader waiting for path does not
    // find a half-written picture.
    std::string tmp = path + ".tmp";
    std::FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f) return "error: cannot write " + path;
    std::fprintf(f, "P6\n%d %d\n255\n", w, h);
    bool written = std::fwrite(rgb.data(), 1, rgb.size(), f) == rgb.size();
    // fclose comes first so that the file is closed whatever fwrite gave, and because buffered
    // data may fail to reach the disk only at this point.
    if (std::fclose(f) != 0 || !written || std::rename(tmp.c_str(), path.c_str()) != 0) return "error: cannot write " + path;
    return "ok";
}

// Carries out one command and returns its reply without the final newline, which main() adds. The
// sscanf counts make a command with missing numbers fall through to the error at the end.
std::string Remote::run(const std::string& line) {
    constexpr int kLeftButton = 0x110;  // BTN_LEFT
    int x = 0, y = 0, w = 0, h = 0;
    unsigned keysym = 0;
    char path[512];
    if (line == "monitors") {
        std::string out;
        // Asked anew for each command, so a changed scale shows up. A connector without a logical
        // monitor is reported with scale 0.
        std::map<QString, double> scales = Scales();
        for (auto& m : monitors_)
            out += std::to_string(m->x) + " " + std::to_string(m->y) + " " + std::to_string(m->width) + " " +
                   std::to_string(m->height) + " " + std::to_string(scales.count(m->connector) ? scales[m->connector] : 0.0) +
                   "\n";
        return out + "ok";
    }
    if (std::sscanf(line.c_str(), "move %d %d", &x, &y) == 2) {
        Monitor* m = monitorAt(x, y);
        if (!m) return "error: no monitor there";
        // Mutter takes the position relative to the named stream: "move 2000 50" with a monitor at
        // (1920, 0) sends (80, 50). The casts give the D-Bus call the doubles it expects.
        return call("NotifyPointerMotionAbsolute", {m->streamPath, double(x - m->x), double(y - m->y)}) ? "ok" : "error: move";
    }
    if (line == "press" || line == "release")
        return call("NotifyPointerButton", {kLeftButton, line == "press"}) ? "ok" : "error: button";
    // The release is sent only if the press succeeded; a failure of either gives the error.
    if (std::sscanf(line.c_str(), "key %u", &keysym) == 1)
        return call("NotifyKeyboardKeysym", {keysym, true}) && call("NotifyKeyboardKeysym", {keysym, false}) ? "ok"
                                                                                                              : "error: key";
    // The limit of 511 leaves room in path for the terminating zero. The path ends at the first
    // white space.
    if (std::sscanf(line.c_str(), "frame %511s %d %d %d %d", path, &x, &y, &w, &h) == 5) return writeFrame(path, x, y, w, h);
    return "error: unknown command";
}

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList connectors = app.arguments().mid(1);
    if (connectors.isEmpty()) connectors << "Meta-0";
    // Declared after app and so destroyed before it: the sessions are stopped while the
    // application object still exists.
    Remote remote;
    if (!remote.start(connectors)) {
        std::fprintf(stderr, "mutter-remote: the sessions did not start\n");
        return 1;
    }
    std::printf("ready\n");
    // Output to a pipe is buffered in full, so without a flush the waiting test would not see this
    // line; the replies below are flushed for the same reason.
    std::fflush(stdout);
    // Holds input that does not yet end in a newline. Reads of "mov" and then "e 1 2\npress\nrel"
    // run two commands and keep "rel" for later.
    std::string pending;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char chunk[4096];
        ssize_t n = read(STDIN_FILENO, chunk, sizeof chunk);
        // Zero is the end of input and a negative value a read error. Both end the event loop, and
        // leaving main() then stops the sessions. An unfinished last line is not run.
        if (n <= 0) {
            app.quit();
            return;
        }
        pending.append(chunk, static_cast<size_t>(n));
        // One read may bring several commands; they run in order, with the reply to one printed
        // before the next starts.
        for (size_t end; (end = pending.find('\n')) != std::string::npos;) {
            std::string line = pending.substr(0, end);
            pending.erase(0, end + 1);
            std::printf("%s\n", remote.run(line).c_str());
            std::fflush(stdout);
        }
    });
    return app.exec();
}

#include "MutterRemote.moc"
