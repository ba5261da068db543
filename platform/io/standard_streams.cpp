#include "platform/io/standard_streams.h"

#include <fcntl.h>
#include <unistd.h>

namespace qv {

bool descriptor_open(int fd) {
    return ::fcntl(fd, F_GETFD) != -1;
}

void fill_closed_standard_descriptors() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (descriptor_open(fd)) continue;
        // open() returns the lowest free number, which is this one.
        const int opened = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (opened != fd && opened >= 0) ::close(opened);
    }
}

}  // namespace qv
