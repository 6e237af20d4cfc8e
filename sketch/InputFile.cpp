/*
 * Reads through a plain descriptor into a fixed buffer until read() reports the end, closing the
 * descriptor on each way out.
 */
#include "InputFile.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

namespace norv {
namespace sketch {

bool readInputFile(const std::string& path, std::string& bytes, std::string& why) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        why = "cannot read " + path + ": " + strerror(errno);
        return false;
    }
    struct stat info {};
    // Opening a folder read-only succeeds, so it has to be told apart here, before `bytes` is
    // cleared.
    if (fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
        close(fd);
        why = "cannot read " + path + ": it is a folder, not a file";
        return false;
    }
    bytes.clear();
    char buffer[65536];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            // The reason is taken before close(), which may change errno; `bytes` keeps what
            // arrived before the failure.
            why = "cannot read " + path + ": " + strerror(errno);
            close(fd);
            return false;
        }
        if (n == 0) {
            break;
        }
        bytes.append(buffer, static_cast<size_t>(n));
    }
    close(fd);
    return true;
}

}  // namespace sketch
}  // namespace norv
