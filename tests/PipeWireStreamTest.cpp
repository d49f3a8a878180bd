// The program's side of a screen-cast stream, against a producer of the test's own on the
// desktop's PipeWire (the Wayland bed's): frames of a known picture carrying the pointer's
// position in their cursor metadata, with room for it offered as a range of sizes, as GNOME's
// compositor offers it, and the time each was made.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <pipewire/pipewire.h>
#include <spa/buffer/meta.h>
#include <spa/param/video/format-utils.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "platform/portal/PipeWireStream.h"
#include "platform/seam/PointerTrail.h"

namespace {

constexpr int kWidth = 64, kHeight = 48;

constexpr int CursorMetaSize(int side) {
    return static_cast<int>(sizeof(spa_meta_cursor) + sizeof(spa_meta_bitmap)) + side * side * 4;
}

std::uint32_t PixelAt(int x, int y) { return static_cast<std::uint32_t>(x * 4) << 16 | static_cast<std::uint32_t>(y * 5) << 8 | 0x33; }

// A video source driven by the test: each Send is one frame with the pointer at (x, y).
class Producer {
public:
    Producer() {
        loop_ = pw_thread_loop_new("producer", nullptr);
        context_ = pw_context_new(pw_thread_loop_get_loop(loop_), nullptr, 0);
        pw_thread_loop_lock(loop_);
        pw_thread_loop_start(loop_);
        core_ = pw_context_connect(context_, nullptr, 0);
        if (core_) {
            stream_ = pw_stream_new(core_, "test-source",
                                    pw_properties_new(PW_KEY_MEDIA_CLASS, "Video/Source", PW_KEY_MEDIA_TYPE, "Video",
                                                      PW_KEY_MEDIA_CATEGORY, "Source", nullptr));
            static const pw_stream_events events = [] {
                pw_stream_events e{};
                e.version = PW_VERSION_STREAM_EVENTS;
                e.param_changed = [](void* self, uint32_t id, const spa_pod* p) { static_cast<Producer*>(self)->OnParam(id, p); };
                e.process = [](void* self) { static_cast<Producer*>(self)->OnProcess(); };
                return e;
            }();
            pw_stream_add_listener(stream_, &listener_, &events, this);
            std::uint8_t buffer[512];
            spa_pod_builder b = SPA_POD_BUILDER_INIT(buffer, sizeof(buffer));
            spa_rectangle size{kWidth, kHeight};
            spa_fraction rate{0, 1};
            const spa_pod* params[1] = {static_cast<const spa_pod*>(spa_pod_builder_add_object(
                &b, SPA_TYPE_OBJECT_Format, SPA_PARAM_EnumFormat, SPA_FORMAT_mediaType, SPA_POD_Id(SPA_MEDIA_TYPE_video),
                SPA_FORMAT_mediaSubtype, SPA_POD_Id(SPA_MEDIA_SUBTYPE_raw), SPA_FORMAT_VIDEO_format,
                SPA_POD_Id(SPA_VIDEO_FORMAT_BGRx), SPA_FORMAT_VIDEO_size, SPA_POD_Rectangle(&size),
                SPA_FORMAT_VIDEO_framerate, SPA_POD_Fraction(&rate)))};
            auto flags = static_cast<pw_stream_flags>(PW_STREAM_FLAG_DRIVER | PW_STREAM_FLAG_MAP_BUFFERS);
            pw_stream_connect(stream_, PW_DIRECTION_OUTPUT, PW_ID_ANY, flags, params, 1);
        }
        pw_thread_loop_unlock(loop_);
    }
    ~Producer() {
        pw_thread_loop_lock(loop_);
        if (stream_) pw_stream_destroy(stream_);
        if (core_) pw_core_disconnect(core_);
        pw_thread_loop_unlock(loop_);
        pw_thread_loop_stop(loop_);
        pw_context_destroy(context_);
        pw_thread_loop_destroy(loop_);
    }
    Producer(const Producer&) = delete;
    Producer& operator=(const Producer&) = delete;

    // Zero until the stream has a node on the graph.
    unsigned Node() {
        pw_thread_loop_lock(loop_);
        unsigned id = stream_ ? pw_stream_get_node_id(stream_) : SPA_ID_INVALID;
        pw_thread_loop_unlock(loop_);
        return id == SPA_ID_INVALID ? 0 : id;
    }
    // made: the frame's time stamp, none when zero. One frame in flight at a time. A trigger
    // goes again only when the last one was processed, or after a while, when it came before the
    // consumer did: triggers faster than the data thread runs them fill its queue, where PipeWire
    // then drops work of its own and crashes.
    void Send(int x, int y, std::int64_t made = 0) {
        pointerX_ = x, pointerY_ = y;
        made_ = made;
        auto now = std::chrono::steady_clock::now();
        if (frames_ < triggered_ && now - sentAt_ < std::chrono::milliseconds(100)) return;
        triggered_ = frames_ + 1;
        sentAt_ = now;
        pw_thread_loop_lock(loop_);
        pw_stream_trigger_process(stream_);
        pw_thread_loop_unlock(loop_);
    }

private:
    void OnParam(uint32_t id, const spa_pod* param) {
        if (!param || id != SPA_PARAM_Format) return;
        std::uint8_t buffer[512];
        spa_pod_builder b = SPA_POD_BUILDER_INIT(buffer, sizeof(buffer));
        const spa_pod* params[3] = {
            static_cast<const spa_pod*>(spa_pod_builder_add_object(
                &b, SPA_TYPE_OBJECT_ParamBuffers, SPA_PARAM_Buffers, SPA_PARAM_BUFFERS_buffers, SPA_POD_Int(4),
                SPA_PARAM_BUFFERS_blocks, SPA_POD_Int(1), SPA_PARAM_BUFFERS_size, SPA_POD_Int(kWidth * kHeight * 4),
                SPA_PARAM_BUFFERS_stride, SPA_POD_Int(kWidth * 4), SPA_PARAM_BUFFERS_dataType,
                SPA_POD_CHOICE_FLAGS_Int(1 << SPA_DATA_MemFd))),
            static_cast<const spa_pod*>(spa_pod_builder_add_object(
                &b, SPA_TYPE_OBJECT_ParamMeta, SPA_PARAM_Meta, SPA_PARAM_META_type, SPA_POD_Id(SPA_META_Cursor),
                SPA_PARAM_META_size,
                SPA_POD_CHOICE_RANGE_Int(CursorMetaSize(64), CursorMetaSize(1), CursorMetaSize(384)))),
            static_cast<const spa_pod*>(spa_pod_builder_add_object(
                &b, SPA_TYPE_OBJECT_ParamMeta, SPA_PARAM_Meta, SPA_PARAM_META_type, SPA_POD_Id(SPA_META_Header),
                SPA_PARAM_META_size, SPA_POD_Int(sizeof(spa_meta_header)))),
        };
        pw_stream_update_params(stream_, params, 3);
    }
    void OnProcess() {
        pw_buffer* b = pw_stream_dequeue_buffer(stream_);
        if (!b) return;
        if (b->buffer->n_datas < 1 || !b->buffer->datas) {
            pw_stream_queue_buffer(stream_, b);
            return;
        }
        spa_data& d = b->buffer->datas[0];
        if (d.data && d.chunk && d.maxsize >= static_cast<std::uint32_t>(kWidth * kHeight * 4)) {
            for (int y = 0; y < kHeight; ++y)
                for (int x = 0; x < kWidth; ++x) {
                    std::uint32_t v = PixelAt(x, y);
                    std::memcpy(static_cast<std::uint8_t*>(d.data) + (y * kWidth + x) * 4, &v, 4);
                }
            d.chunk->offset = 0;
            d.chunk->stride = kWidth * 4;
            d.chunk->size = kWidth * kHeight * 4;
        }
        if (auto* c = static_cast<spa_meta_cursor*>(spa_buffer_find_meta_data(b->buffer, SPA_META_Cursor, sizeof(spa_meta_cursor)))) {
            c->id = 1;
            c->flags = 0;
            c->position = {pointerX_.load(), pointerY_.load()};
            c->hotspot = {0, 0};
            c->bitmap_offset = 0;
        }
        if (auto* h = static_cast<spa_meta_header*>(spa_buffer_find_meta_data(b->buffer, SPA_META_Header, sizeof(spa_meta_header)))) {
            *h = {};
            h->pts = made_.load();
        }
        pw_stream_queue_buffer(stream_, b);
        ++frames_;
    }

    pw_thread_loop* loop_ = nullptr;
    pw_context* context_ = nullptr;
    pw_core* core_ = nullptr;
    pw_stream* stream_ = nullptr;
    spa_hook listener_{};
    std::atomic<int> pointerX_{0}, pointerY_{0};
    std::atomic<std::int64_t> made_{0};
    std::atomic<unsigned> frames_{0};  // processed with a buffer
    unsigned triggered_ = 0;
    std::chrono::steady_clock::time_point sentAt_{};
};

// A connection to the desktop's PipeWire, as the portal's OpenPipeWireRemote hands one over.
int Remote() {
    const char* dir = std::getenv("XDG_RUNTIME_DIR");
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::string path = std::string(dir ? dir : "") + "/pipewire-0";
    std::strncpy(addr.sun_path, path.c_str(), sizeof(addr.sun_path) - 1);
    if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

bool PumpUntil(const std::function<bool()>& done) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

TEST(PipeWireStream, TakesTheFramesPixelsAndThePointerEveryFrameCarries) {
    int argc = 1;
    char name[] = "pipewire_stream_test";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    pw_init(nullptr, nullptr);
    Producer producer;
    ASSERT_TRUE(PumpUntil([&] { return producer.Node() != 0; })) << "the producer got no node";
    int fd = Remote();
    ASSERT_GE(fd, 0) << "no PipeWire at $XDG_RUNTIME_DIR/pipewire-0";
    portal::PipeWireStream stream(fd, producer.Node());
    ASSERT_FALSE(stream.Failed());
    // Frames with the pointer moved between them: each frame's position is the one taken. A
    // frame that comes late still shows where the pointer was when it was made, so the position
    // is dated by the frame's time stamp, and a move seen elsewhere since wins over it; a stamp
    // that cannot be the steady clock's (ahead of now, or none) dates it when it came.
    constexpr std::int64_t kSecond = 1'000'000'000;
    const struct {
        int x, y;
        std::int64_t madeAgo;  // how long before it was sent the frame was made; no stamp when zero
        bool stamped;          // dated by its stamp, else when it came
    } moves[] = {{10, 20, kSecond / 2, true}, {30, 40, -3600 * kSecond, false}, {50, 7, 0, false}};
    for (const auto& at : moves) {
        const std::int64_t sent = pointertrail::Now();
        const std::int64_t made = at.madeAgo ? sent - at.madeAgo : 0;
        EXPECT_TRUE(PumpUntil([&] {
            producer.Send(at.x, at.y, made);
            return stream.Pointer().known && stream.Pointer().x == at.x && stream.Pointer().y == at.y;
        })) << "pointer at " << stream.Pointer().x << "," << stream.Pointer().y << ", sent " << at.x << "," << at.y;
        if (at.stamped) EXPECT_EQ(stream.Pointer().changed, made) << "at " << at.x << "," << at.y;
        else EXPECT_GE(stream.Pointer().changed, sent) << "at " << at.x << "," << at.y;
        EXPECT_LE(stream.Pointer().changed, pointertrail::Now()) << "at " << at.x << "," << at.y;
    }
    ASSERT_TRUE(stream.Latest().shown);
    ASSERT_EQ(stream.Latest().width, kWidth);
    ASSERT_EQ(stream.Latest().height, kHeight);
    std::uint32_t row[kWidth];
    stream.ReadRow(kHeight - 1, 0, kWidth, row);
    for (int x = 0; x < kWidth; ++x) ASSERT_EQ(row[x], PixelAt(x, kHeight - 1)) << "at " << x;
}

}  // namespace
