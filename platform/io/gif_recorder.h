// The animated recording of a run: an animated GIF that loops forever, with the display
// palette as its global colour table. Each frame holds only the rectangle that changed
// since the frame before (the first one the whole screen), its unchanged pixels
// transparent where that compresses better, with a colour table of its own when that is
// smaller (gif_frame.h); it shows until the next one. A frame that arrives at the same
// time as the one before replaces it, and an unchanged screen only lengthens the frame
// shown. The file is streamed: besides the encoder, only the
// screen as last written and the frame waiting for its length are kept. It is written
// like the screenshot, complete or not at all.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/graph/framebuffer.h"
#include "platform/graph/palette.h"
#include "platform/io/atomic_file.h"
#include "platform/io/gif_frame.h"
#include "platform/recording.h"

namespace qv {

class GifRecorder final : public Recording {
  public:
    // How long the last frame shows before the animation starts again, unless the run
    // says when it ended.
    static constexpr std::uint32_t kFinalHoldCs = 300;

    // Opens the file. Throws std::runtime_error ("cannot write <path>: <reason>").
    explicit GifRecorder(std::filesystem::path target, const Palette& palette = vga_palette_8bit());
    ~GifRecorder() override;
    GifRecorder(const GifRecorder&) = delete;
    GifRecorder& operator=(const GifRecorder&) = delete;

    // Never throws: a failed write is kept and reported by finish().
    void frame(const Framebuffer& screen, std::uint64_t time_ms) override;

    void end(std::uint64_t time_ms) override;

    // True until the first frame.
    bool empty() const { return !pending_; }

    // Writes the last frame with its final hold and completes the file. Throws
    // std::runtime_error ("cannot write <path>: <reason>") when the file could not be
    // written, now or during the run.
    void finish();

  private:
    struct Encoder;

    void write_pending(std::uint64_t delay_cs);

    AtomicFile file_;  // outlives the encoder, which writes into it
    Palette palette_;
    GifFrameEncoder frames_;
    std::unique_ptr<Encoder> encoder_;
    Framebuffer shown_;    // the screen as the frames written so far leave it
    Framebuffer waiting_;  // the frame waiting for the next one, which gives its length
    bool pending_ = false;
    bool started_ = false;                 // the header and first frame are written
    std::uint64_t waiting_cs_ = 0;         // when the waiting frame starts, in centiseconds
    std::optional<std::uint64_t> end_cs_;  // when the run ended, where it said so
    std::string failure_;                  // why the file cannot be completed; empty while fine
};

}  // namespace qv
