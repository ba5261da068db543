// The recording on giflib, driven one frame at a time (giflib's "legacy" streaming calls)
// so that nothing of the animation is kept in memory.
#include "platform/io/gif_recorder.h"

#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <utility>

#include "platform/graph/rect.h"
#include "platform/io/gif_frame.h"
#include "platform/message.h"

namespace qv {
namespace {

constexpr std::uint32_t kMaxDelayCs = std::numeric_limits<std::uint16_t>::max();

// Time on the recording's timeline, rounded to the centiseconds a GIF counts in. Each
// frame lasts from its rounded start to the next one's, so the rounding never adds up.
std::uint64_t to_centiseconds(std::uint64_t ms) {
    return (ms + 5) / 10;
}

}  // namespace

// giflib's handle, writing through the file's stream and keeping the system's reason for
// a failed write, which giflib reduces to "Write failed".
struct GifRecorder::Encoder {
    explicit Encoder(std::FILE* out) : out(out) {
        int error = 0;
        gif = EGifOpen(this, write, &error);
        if (gif == nullptr) throw std::runtime_error(GifErrorString(error));
    }
    ~Encoder() {
        if (gif != nullptr) EGifCloseFile(gif, nullptr);
    }
    Encoder(const Encoder&) = delete;
    Encoder& operator=(const Encoder&) = delete;

    static int write(GifFileType* gif, const GifByteType* data, int size) {
        auto& self = *static_cast<Encoder*>(gif->UserData);
        const std::size_t written = std::fwrite(data, 1, std::size_t(size), self.out);
        if (written != std::size_t(size) && self.system_error == 0) {
            self.system_error = errno != 0 ? errno : EIO;
        }
        return int(written);
    }

    // Why the last call failed: the system's reason when a write failed.
    std::string reason() const {
        return system_error != 0 ? std::strerror(system_error) : GifErrorString(gif->Error);
    }

    // Writes the trailer and frees the handle; false when that fails.
    bool close() {
        int error = 0;
        const bool closed = EGifCloseFile(std::exchange(gif, nullptr), &error) == GIF_OK;
        return closed && system_error == 0;
    }

    std::FILE* out;
    GifFileType* gif = nullptr;
    int system_error = 0;
};

namespace {

// The GIF colour table, freed with the map.
struct ColourMap {
    explicit ColourMap(const Palette& palette) : map(GifMakeMapObject(256, nullptr)) {
        if (map == nullptr) throw std::runtime_error("out of memory");
        for (std::size_t i = 0; i < palette.size(); ++i) {
            map->Colors[i] = {palette[i].r, palette[i].g, palette[i].b};
        }
    }
    ~ColourMap() { GifFreeMapObject(map); }
    ColourMap(const ColourMap&) = delete;
    ColourMap& operator=(const ColourMap&) = delete;

    ColorMapObject* map;
};

// The screen and colour table, then the application extension that makes viewers loop
// the animation forever (a loop count of 0).
bool write_header(GifFileType* gif, const Framebuffer& screen, const Palette& palette) {
    const ColourMap colours(palette);
    static constexpr GifByteType kLoopForever[] = {1, 0, 0};
    EGifSetGifVersion(gif, true);
    return EGifPutScreenDesc(gif, screen.width(), screen.height(), 8, 0, colours.map) == GIF_OK &&
           EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
           EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0") == GIF_OK &&
           EGifPutExtensionBlock(gif, sizeof kLoopForever, kLoopForever) == GIF_OK &&
           EGifPutExtensionTrailer(gif) == GIF_OK;
}

// A local colour table, freed with the map.
struct LocalMap {
    explicit LocalMap(const std::vector<Rgb>& colours)
        : map(colours.empty() ? nullptr : GifMakeMapObject(int(colours.size()), nullptr)) {
        if (!colours.empty() && map == nullptr) throw std::runtime_error("out of memory");
        for (std::size_t i = 0; i < colours.size(); ++i)
            map->Colors[i] = {colours[i].r, colours[i].g, colours[i].b};
    }
    ~LocalMap() { GifFreeMapObject(map); }
    LocalMap(const LocalMap&) = delete;
    LocalMap& operator=(const LocalMap&) = delete;

    ColorMapObject* map;
};

// One frame: how long it shows and its transparent index, then the rectangle with its
// colour table and compressed pixels, in sub-blocks of at most 255 bytes. The frame stays
// on the screen under the frames that follow.
bool write_image(GifFileType* gif, const GifFrameData& frame, Rect rect, std::uint32_t delay_cs) {
    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSE_DO_NOT;
    control.UserInputFlag = false;
    control.DelayTime = int(delay_cs);
    control.TransparentColor = frame.transparent >= 0 ? frame.transparent : NO_TRANSPARENT_COLOR;
    GifByteType extension[4];
    const std::size_t length = EGifGCBToExtension(&control, extension);
    const LocalMap colours(frame.local_colours);
    if (colours.map == nullptr && gif->Image.ColorMap != nullptr) {
        // giflib forgets the frame before's own table, unfreed, for a frame without one.
        GifFreeMapObject(gif->Image.ColorMap);
        gif->Image.ColorMap = nullptr;
    }
    // giflib writes the code size that the colour table's size gives, as the frame's is.
    if (EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, int(length), extension) != GIF_OK ||
        EGifPutImageDesc(gif, rect.x, rect.y, rect.w, rect.h, false, colours.map) != GIF_OK) {
        return false;
    }
    std::array<GifByteType, 256> block{};
    for (std::size_t at = 0; at < frame.data.size(); at += 255) {
        const std::size_t size = std::min<std::size_t>(255, frame.data.size() - at);
        block[0] = GifByteType(size);
        std::copy_n(frame.data.begin() + std::ptrdiff_t(at), size, block.begin() + 1);
        const int put = at == 0 ? EGifPutCode(gif, frame.code_size, block.data())
                                : EGifPutCodeNext(gif, block.data());
        if (put != GIF_OK) return false;
    }
    return EGifPutCodeNext(gif, nullptr) == GIF_OK;
}

}  // namespace

GifRecorder::GifRecorder(std::filesystem::path target, const Palette& palette)
    : file_(std::move(target)), palette_(palette), frames_(palette) {
    try {
        encoder_ = std::make_unique<Encoder>(file_.stream());
    } catch (const std::runtime_error& error) {
        throw std::runtime_error(cannot_write(file_.target().string(), error.what()));
    }
}

GifRecorder::~GifRecorder() = default;

void GifRecorder::frame(const Framebuffer& screen, std::uint64_t time_ms) {
    if (!failure_.empty()) return;
    const std::uint64_t at_cs = to_centiseconds(time_ms);
    if (pending_ && at_cs != waiting_cs_) {
        if (std::ranges::equal(screen.pixels(), waiting_.pixels())) return;
        write_pending(at_cs - waiting_cs_);
    }
    waiting_ = screen;  // a frame at the same time as the waiting one replaces it
    waiting_cs_ = at_cs;
    pending_ = true;
}

void GifRecorder::end(std::uint64_t time_ms) {
    end_cs_ = to_centiseconds(time_ms);
}

void GifRecorder::write_pending(std::uint64_t delay_cs) {
    GifFileType* gif = encoder_->gif;
    Rect rect{0, 0, waiting_.width(), waiting_.height()};
    const Framebuffer* under = nullptr;  // what shows through the frame's transparent pixels
    bool written = true;
    if (!started_) {
        written = write_header(gif, waiting_, palette_);
        started_ = true;
    } else {
        rect = changed_rect(waiting_, shown_);
        under = &shown_;
        // A frame must hold a pixel: an unchanged one where nothing changed.
        if (rect.empty()) rect = {0, 0, 1, 1};
    }
    // A GIF frame shows for at most 655.35 s; a longer one goes on in unchanged frames.
    for (; written; rect = {0, 0, 1, 1}, under = &waiting_) {
        const auto part = std::uint32_t(std::min<std::uint64_t>(delay_cs, kMaxDelayCs));
        written = write_image(gif, frames_.encode(waiting_, under, rect), rect, part);
        delay_cs -= part;
        if (delay_cs == 0) break;
    }
    if (!written) failure_ = encoder_->reason();
    std::swap(shown_, waiting_);
}

void GifRecorder::finish() {
    if (pending_ && failure_.empty()) {
        const bool ended_later = end_cs_ && *end_cs_ > waiting_cs_;
        write_pending(ended_later ? *end_cs_ - waiting_cs_ : kFinalHoldCs);
    }
    pending_ = false;
    if (failure_.empty() && !encoder_->close()) failure_ = encoder_->reason();
    if (!failure_.empty()) {
        throw std::runtime_error(cannot_write(file_.target().string(), failure_));
    }
    file_.commit();
}

}  // namespace qv
