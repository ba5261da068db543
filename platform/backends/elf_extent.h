// Whether a shared library file holds everything its ELF headers say it holds. Loading a
// file that ends early maps pages past its end, and the first touch of one kills the
// process (SIGBUS); checked first, a truncated or damaged library is refused with a
// message instead.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace qv {

// Why the file cannot be a whole library of this machine's ELF class, or nothing when its
// headers, segments and sections all lie within it. Files that are not ELF at all, or of
// another class, are left to the loader, which says what they are.
std::optional<std::string> elf_extent_problem(const std::filesystem::path& path);

}  // namespace qv
