#include "platform/backends/elf_extent.h"

#include <elf.h>
#include <link.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace qv {

namespace {

using Header = ElfW(Ehdr);
using Segment = ElfW(Phdr);
using Section = ElfW(Shdr);

// True when [offset, offset + size) lies in a file of `file_size` bytes.
bool within(std::uint64_t offset, std::uint64_t size, std::uint64_t file_size) {
    return offset <= file_size && size <= file_size - offset;
}

// Read with C's streams: the C++ ones would set up their locales when the program starts
// a window, and so bring much of the C++ runtime into memory for a few reads.
using File = std::unique_ptr<std::FILE, decltype(&std::fclose)>;

template <typename Entry>
std::optional<std::vector<Entry>> read_table(std::FILE* file, std::uint64_t offset,
                                             std::size_t count) {
    std::vector<Entry> entries(count);
    if (::fseeko(file, off_t(offset), SEEK_SET) != 0 ||
        std::fread(entries.data(), sizeof(Entry), count, file) != count) {
        return std::nullopt;
    }
    return entries;
}

}  // namespace

std::optional<std::string> elf_extent_problem(const std::filesystem::path& path) {
    std::error_code error;
    const std::uint64_t size = std::filesystem::file_size(path, error);
    if (error) return std::nullopt;  // the loader says why it cannot be read
    const File file(std::fopen(path.c_str(), "rbe"), &std::fclose);
    if (!file) return std::nullopt;
    Header header{};
    if (std::fread(&header, sizeof header, 1, file.get()) != 1) return std::nullopt;
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
        header.e_ident[EI_CLASS] != (sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32) ||
        header.e_ident[EI_DATA] !=
            (std::endian::native == std::endian::little ? ELFDATA2LSB : ELFDATA2MSB)) {
        return std::nullopt;
    }
    const std::string damaged = path.string() + ": the file is truncated or damaged";
    if (header.e_phentsize != sizeof(Segment) ||
        (header.e_shnum != 0 && header.e_shentsize != sizeof(Section)) ||
        !within(header.e_phoff, std::uint64_t(header.e_phnum) * sizeof(Segment), size) ||
        !within(header.e_shoff, std::uint64_t(header.e_shnum) * sizeof(Section), size)) {
        return damaged;
    }
    const auto segments = read_table<Segment>(file.get(), header.e_phoff, header.e_phnum);
    if (!segments) return damaged;
    for (const Segment& segment : *segments) {
        if (!within(segment.p_offset, segment.p_filesz, size)) return damaged;
    }
    const auto sections = read_table<Section>(file.get(), header.e_shoff, header.e_shnum);
    if (!sections) return damaged;
    for (const Section& section : *sections) {
        if (section.sh_type != SHT_NOBITS && !within(section.sh_offset, section.sh_size, size)) {
            return damaged;
        }
    }
    return std::nullopt;
}

}  // namespace qv
