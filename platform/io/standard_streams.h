// Standard input, output and error when the program was started with one of them closed
// (`quovendral >&-`). A file opened then would take the closed number, and whatever the
// program writes to "standard output" would land in that file.
#pragma once

namespace qv {

// True when file descriptor `fd` is open.
bool descriptor_open(int fd);

// Opens /dev/null on each of descriptors 0, 1 and 2 that is closed.
void fill_closed_standard_descriptors();

}  // namespace qv
