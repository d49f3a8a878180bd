#include "platform/portal/PipeWireStream.h"

#include <QSocketNotifier>

#include <pipewire/pipewire.h>
#include <spa/debug/types.h>
#include <spa/param/video/format-utils.h>
#include <spa/param/video/type-info.h>
#include <spa/utils/result.h>

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <functional>

#include "platform/Trace.h"

namespace portal {

namespace {

// Room for the cursor's position and its bitmap, which we ignore. A range, not one size: a
// compositor that cannot fit its cursor into the one size asked for sends no cursor at all.
constexpr int CursorMetaSize(int side) {
    return static_cast<int>(sizeof(spa_meta_cursor) + sizeof(spa_meta_bitmap)) + side * side * 4;
}

// The loop is entered once, when made, and left only as it goes: PipeWire runs what its data
// thread hands to a loop no thread is in right there on the data thread, so a stream entered
// only while iterating would have its callbacks race the GUI thread, and its teardown.
struct LoopDeleter {
    void operator()(pw_loop* l) const {
        pw_loop_leave(l);
        pw_loop_destroy(l);
    }
};
using EnteredLoop = std::unique_ptr<pw_loop, LoopDeleter>;
EnteredLoop NewEnteredLoop() {
    EnteredLoop loop(pw_loop_new(nullptr));
    if (loop) pw_loop_enter(loop.get());
    return loop;
}
struct ContextDeleter {
    void operator()(pw_context* c) const { pw_context_destroy(c); }
};
struct CoreDeleter {
    void operator()(pw_core* c) const { pw_core_disconnect(c); }
};
struct StreamDeleter {
    void operator()(pw_stream* s) const { pw_stream_destroy(s); }
};

// Once per process; PipeWire keeps its own count.
void InitPipeWire() {
    // The initialiser of a function-local static runs once even when several streams are created.
    static bool done = [] {
        pw_init(nullptr, nullptr);
        return true;
    }();
    (void)done;
}

// A frame's time stamp is the steady clock's where it is one at all: not ahead of now, and
// not further behind than any frame comes late.
constexpr std::int64_t kLatestFrameNs = 10'000'000'000;

// When the compositor made the frame, on the steady clock; else when it came.
std::int64_t MadeAt(spa_buffer* buffer) {
    const std::int64_t now = pointertrail::Now();
    auto* header = static_cast<spa_meta_header*>(spa_buffer_find_meta_data(buffer, SPA_META_Header, sizeof(spa_meta_header)));
    if (!header || header->pts <= 0 || header->pts > now || now - header->pts > kLatestFrameNs) return now;
    return header->pts;
}

// Pixels into 0x00RRGGBB.
void ConvertRow(std::uint32_t* out, const std::uint8_t* in, int width, spa_video_format format) {
    if (format == SPA_VIDEO_FORMAT_BGRx || format == SPA_VIDEO_FORMAT_BGRA) {
        // In memory B, G, R, x: on a little-endian host that is the X pixel already.
        for (int x = 0; x < width; ++x, in += 4) {
            std::uint32_t v;
            // Copied rather than read through a cast pointer, which avoids alignment and aliasing
            // trouble. The mask then clears the fourth byte, be it alpha or padding.
            std::memcpy(&v, in, 4);
            out[x] = v & 0x00ffffffu;
        }
        return;
    }
    // Bytes 0x11, 0x22, 0x33 become 0x00112233. Every remaining format offered by FormatParam has
    // this byte order, so a new one there needs a branch here.
    for (int x = 0; x < width; ++x, in += 4)  // R, G, B, x
        out[x] = (std::uint32_t{in[0]} << 16) | (std::uint32_t{in[1]} << 8) | in[2];
}

}  // namespace

struct PipeWireStream::Impl {
    EnteredLoop loop;
    std::unique_ptr<pw_context, ContextDeleter> context;
    std::unique_ptr<pw_core, CoreDeleter> core;
    std::unique_ptr<pw_stream, StreamDeleter> stream;
    std::unique_ptr<QSocketNotifier> notifier;
    spa_hook listener{};
    spa_hook coreListener{};
    pw_registry* registry = nullptr;
    spa_hook registryListener{};
    unsigned node = 0;
    spa_video_info_raw format{};
    bool failed = false;
    bool told = false;  // the listener heard of the failure
    std::function<void()> onEvent;
    Frame frame;
    pointertrail::Sighting cursor;
    // The latest frame's buffer, kept from PipeWire until a newer one replaces it.
    pw_buffer* held = nullptr;
    const std::uint8_t* pixels = nullptr;
    int stride = 0;

    void Iterate() {
        while (pw_loop_iterate(loop.get(), 0) > 0) {
        }
    }

    // The first frame and the end are told from the event loop, outside PipeWire's callbacks,
    // so that the listener may destroy the stream.
    void Tell() {
        if (!onEvent || !notifier) return;
        QMetaObject::invokeMethod(notifier.get(), [this] { if (onEvent) onEvent(); }, Qt::QueuedConnection);
    }
    void Fail() {
        if (told) return;
        failed = told = true;
        Tell();
    }

    void OnParamChanged(uint32_t id, const spa_pod* param);
    void OnProcess();
    void OnRemoveBuffer(pw_buffer* buffer);
    bool TakeBuffer(pw_buffer* buffer);
    void TakeCursor(spa_buffer* buffer);
};

namespace {

void OnStateChanged(void* data, pw_stream_state, pw_stream_state state, const char*) {
    if (state == PW_STREAM_STATE_ERROR || state == PW_STREAM_STATE_UNCONNECTED)
        static_cast<PipeWireStream::Impl*>(data)->Fail();
}

// PipeWire gone: the core's connection ends with an error on the core itself.
void OnCoreError(void* data, uint32_t id, int, int, const char*) {
    if (id == PW_ID_CORE) static_cast<PipeWireStream::Impl*>(data)->Fail();
}

// The node that sends the frames gone (its process ended): the stream itself may stay
// connected, waiting for frames that never come.
void OnGlobalRemove(void* data, uint32_t id) {
    auto* s = static_cast<PipeWireStream::Impl*>(data);
    if (id == s->node) s->Fail();
}

const pw_registry_events kRegistryEvents = [] {
    pw_registry_events e{};
    e.version = PW_VERSION_REGISTRY_EVENTS;
    e.global_remove = OnGlobalRemove;
    return e;
}();

const pw_core_events kCoreEvents = [] {
    pw_core_events e{};
    e.version = PW_VERSION_CORE_EVENTS;
    e.error = OnCoreError;
    return e;
}();

void OnParamChanged(void* data, uint32_t id, const spa_pod* param) {
    static_cast<PipeWireStream::Impl*>(data)->OnParamChanged(id, param);
}

void OnProcess(void* data) { static_cast<PipeWireStream::Impl*>(data)->OnProcess(); }

void OnRemoveBuffer(void* data, pw_buffer* buffer) { static_cast<PipeWireStream::Impl*>(data)->OnRemoveBuffer(buffer); }

// C-style callbacks: each forwarder casts its data pointer back to the Impl registered with the
// listener.
const pw_stream_events kEvents = [] {
    pw_stream_events e{};
    e.version = PW_VERSION_STREAM_EVENTS;
    e.state_changed = OnStateChanged;
    e.param_changed = OnParamChanged;
    e.process = OnProcess;
    e.remove_buffer = OnRemoveBuffer;
    return e;
}();

// Offers the formats ConvertRow can read, each four bytes per pixel, with BGRx preferred. In the
// enumeration the first value is the default and the others are the alternatives, which is why
// BGRx is listed twice. The pod lives in the builder's buffer and is valid no longer than that.
const spa_pod* FormatParam(spa_pod_builder* b) {
    spa_rectangle minSize{1, 1}, defSize{1280, 1024}, maxSize{16384, 16384};
    spa_fraction minRate{0, 1}, defRate{30, 1}, maxRate{1000, 1};
    return static_cast<const spa_pod*>(spa_pod_builder_add_object(
        b, SPA_TYPE_OBJECT_Format, SPA_PARAM_EnumFormat,
        SPA_FORMAT_mediaType, SPA_POD_Id(SPA_MEDIA_TYPE_video),
        SPA_FORMAT_mediaSubtype, SPA_POD_Id(SPA_MEDIA_SUBTYPE_raw),
        SPA_FORMAT_VIDEO_format,
        SPA_POD_CHOICE_ENUM_Id(5, SPA_VIDEO_FORMAT_BGRx, SPA_VIDEO_FORMAT_BGRx, SPA_VIDEO_FORMAT_BGRA,
                               SPA_VIDEO_FORMAT_RGBx, SPA_VIDEO_FORMAT_RGBA),
        SPA_FORMAT_VIDEO_size, SPA_POD_CHOICE_RANGE_Rectangle(&defSize, &minSize, &maxSize),
        SPA_FORMAT_VIDEO_framerate, SPA_POD_CHOICE_RANGE_Fraction(&defRate, &minRate, &maxRate)));
}

}  // namespace

void PipeWireStream::Impl::OnParamChanged(uint32_t id, const spa_pod* param) {
    if (!param || id != SPA_PARAM_Format) return;
    if (spa_format_video_raw_parse(param, &format) < 0) return Fail();
    // Shared memory only: the frames are read on the CPU.
    std::uint8_t buffer[1024];
    spa_pod_builder b = SPA_POD_BUILDER_INIT(buffer, sizeof(buffer));
    const spa_pod* params[3];
    params[0] = static_cast<const spa_pod*>(spa_pod_builder_add_object(
        &b, SPA_TYPE_OBJECT_ParamBuffers, SPA_PARAM_Buffers,
        SPA_PARAM_BUFFERS_dataType, SPA_POD_Int((1 << SPA_DATA_MemFd) | (1 << SPA_DATA_MemPtr))));
    params[1] = static_cast<const spa_pod*>(spa_pod_builder_add_object(
        &b, SPA_TYPE_OBJECT_ParamMeta, SPA_PARAM_Meta, SPA_PARAM_META_type, SPA_POD_Id(SPA_META_Cursor),
        SPA_PARAM_META_size,
        SPA_POD_CHOICE_RANGE_Int(CursorMetaSize(64), CursorMetaSize(1), CursorMetaSize(1024))));
    // The time each frame was made, which a late one still tells.
    params[2] = static_cast<const spa_pod*>(spa_pod_builder_add_object(
        &b, SPA_TYPE_OBJECT_ParamMeta, SPA_PARAM_Meta, SPA_PARAM_META_type, SPA_POD_Id(SPA_META_Header),
        SPA_PARAM_META_size, SPA_POD_Int(sizeof(spa_meta_header))));
    pw_stream_update_params(stream.get(), params, 3);
}

void PipeWireStream::Impl::OnProcess() {
    // Only the newest frame matters: give back the ones it replaces.
    pw_buffer* newest = nullptr;
    while (pw_buffer* b = pw_stream_dequeue_buffer(stream.get())) {
        if (newest) pw_stream_queue_buffer(stream.get(), newest);
        newest = b;
    }
    if (!newest) return;
    // Taken before the picture is checked, because a buffer with only cursor metadata is rejected
    // below and its position would be lost.
    TakeCursor(newest->buffer);
    if (!TakeBuffer(newest)) {
        // A rejected buffer goes straight back, and the previously held picture stays readable.
        pw_stream_queue_buffer(stream.get(), newest);
        return;
    }
    // The old buffer is returned only now that TakeBuffer has moved the pixel pointer to the new
    // one; PipeWire may overwrite it as soon as it is queued.
    if (held) pw_stream_queue_buffer(stream.get(), held);
    held = newest;
}

// PipeWire takes buffers away when the format changes; a held one goes with its picture.
void PipeWireStream::Impl::OnRemoveBuffer(pw_buffer* buffer) {
    if (buffer != held) return;
    held = nullptr;
    pixels = nullptr;
    // The serial and size stay as they were, so this does not look like a new frame to
    // WaitForFrame.
    frame.shown = false;
}

void PipeWireStream::Impl::TakeCursor(spa_buffer* buffer) {
    auto* meta = static_cast<spa_meta_cursor*>(spa_buffer_find_meta_data(buffer, SPA_META_Cursor, sizeof(spa_meta_cursor)));
    if (!meta || !spa_meta_cursor_is_valid(meta)) return;
    // Across streams: the pointer is on the monitor whose frames saw it move last.
    pointertrail::See(&cursor, meta->position.x, meta->position.y, MadeAt(buffer));
}

// True when the buffer holds a whole picture, which then is the latest frame.
bool PipeWireStream::Impl::TakeBuffer(pw_buffer* buffer) {
    if (buffer->buffer->n_datas < 1) return false;
    const spa_data& d = buffer->buffer->datas[0];
    // A buffer that carries only cursor metadata has no picture.
    if (!d.data || !d.chunk || d.chunk->size == 0 || (d.chunk->flags & SPA_CHUNK_FLAG_CORRUPTED)) return false;
    int width = static_cast<int>(format.size.width), height = static_cast<int>(format.size.height);
    int rowBytes = d.chunk->stride ? d.chunk->stride : width * 4;
    if (width <= 0 || height <= 0 || rowBytes < width * 4) return false;
    std::size_t need = static_cast<std::size_t>(rowBytes) * static_cast<std::size_t>(height - 1) +
                       static_cast<std::size_t>(width) * 4;
    if (d.chunk->offset + need > d.maxsize) return false;
    frame.width = width;
    frame.height = height;
    frame.shown = true;
    pixels = static_cast<const std::uint8_t*>(d.data) + d.chunk->offset;
    stride = rowBytes;
    if (++frame.serial == 1) Tell();
    // In the trace each read of the screen then follows the frame it answers to.
    trace::Event("frame", {static_cast<long>(frame.serial)});
    return true;
}

bool PipeWireAnswers() {
    InitPipeWire();
    EnteredLoop loop = NewEnteredLoop();
    std::unique_ptr<pw_context, ContextDeleter> context(loop ? pw_context_new(loop.get(), nullptr, 0) : nullptr);
    // The connect is made at once on the socket: down, there is none.
    std::unique_ptr<pw_core, CoreDeleter> core(context ? pw_context_connect(context.get(), nullptr, 0) : nullptr);
    return core != nullptr;
}

PipeWireStream::PipeWireStream(int fd, unsigned node) : m_impl(std::make_unique<Impl>()) {
    InitPipeWire();
    Impl& s = *m_impl;
    s.failed = true;
    s.loop = NewEnteredLoop();
    if (s.loop) s.context.reset(pw_context_new(s.loop.get(), nullptr, 0));
    // The core owns the fd from here on, also when it fails.
    if (s.context) s.core.reset(pw_context_connect_fd(s.context.get(), fd, nullptr, 0));
    else ::close(fd);
    if (!s.core) return;
    pw_core_add_listener(s.core.get(), &s.coreListener, &kCoreEvents, &s);
    s.node = node;
    s.registry = pw_core_get_registry(s.core.get(), PW_VERSION_REGISTRY, 0);
    if (s.registry) pw_registry_add_listener(s.registry, &s.registryListener, &kRegistryEvents, &s);
    s.stream.reset(pw_stream_new(s.core.get(), "orbisk",
                                 pw_properties_new(PW_KEY_MEDIA_TYPE, "Video", PW_KEY_MEDIA_CATEGORY, "Capture",
                                                   PW_KEY_MEDIA_ROLE, "Screen", nullptr)));
    if (!s.stream) return;
    pw_stream_add_listener(s.stream.get(), &s.listener, &kEvents, &s);
    std::uint8_t buffer[1024];
    spa_pod_builder b = SPA_POD_BUILDER_INIT(buffer, sizeof(buffer));
    const spa_pod* params[1] = {FormatParam(&b)};
    auto flags = static_cast<pw_stream_flags>(PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_MAP_BUFFERS);
    if (pw_stream_connect(s.stream.get(), PW_DIRECTION_INPUT, node, flags, params, 1) < 0) return;
    s.failed = false;
    s.notifier = std::make_unique<QSocketNotifier>(pw_loop_get_fd(s.loop.get()), QSocketNotifier::Read);
    QObject::connect(s.notifier.get(), &QSocketNotifier::activated, s.notifier.get(), [&s] { s.Iterate(); });
    s.Iterate();
}

PipeWireStream::~PipeWireStream() {
    Impl& s = *m_impl;
    s.notifier.reset();
    if (s.stream) spa_hook_remove(&s.listener);
    if (s.registry) {
        spa_hook_remove(&s.registryListener);
        pw_proxy_destroy(reinterpret_cast<pw_proxy*>(s.registry));
    }
    if (s.core) spa_hook_remove(&s.coreListener);
    s.stream.reset();
    s.core.reset();
    s.context.reset();
    s.loop.reset();
}

bool PipeWireStream::Failed() const { return m_impl->failed; }
const Frame& PipeWireStream::Latest() const { return m_impl->frame; }
const pointertrail::Sighting& PipeWireStream::Pointer() const { return m_impl->cursor; }

void PipeWireStream::ReadRow(int y, int x0, int x1, std::uint32_t* out) const {
    const Impl& s = *m_impl;
    // x1 is exclusive. A request outside the picture is refused whole, not clipped, and leaves the
    // output untouched.
    if (!s.pixels || y < 0 || y >= s.frame.height || x0 < 0 || x1 > s.frame.width || x0 >= x1) return;
    // The output starts at out[0] whatever x0 is. With a stride of 512, row 2 from x0 = 10 starts
    // at byte 2 * 512 + 40 = 1064.
    ConvertRow(out, s.pixels + static_cast<std::size_t>(y) * s.stride + static_cast<std::size_t>(x0) * 4, x1 - x0,
               s.format.format);
}

void PipeWireStream::SetListener(std::function<void()> onEvent) {
    m_impl->onEvent = std::move(onEvent);
}

}  // namespace portal
