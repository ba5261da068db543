// Pictures in the WebAssembly build, which has no files to write them to: the
// page saves the canvas itself.
#include <cstdio>

#include "platform/io/picture_saver.h"
#include "platform/message.h"

namespace qv {

std::optional<std::filesystem::path> save_picture(const Framebuffer&, std::string_view,
                                                  const std::filesystem::path&, std::FILE* messages,
                                                  const std::vector<std::filesystem::path>&) {
    say_message("the WebAssembly build saves no picture files", messages);
    return std::nullopt;
}

}  // namespace qv
