/*
 * Implements the logger's file operations with POSIX calls. Both replace and append go through
 * writeFile, which opens, writes and closes the file on each call and differs only by the open
 * flag. Failures come back as false with the system's message in error.
 */
#include "log_storage.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace vidora {

namespace {

bool writeAll(int fd, std::string_view content, std::string &error)
{
    const char *p = content.data();
    size_t left = content.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            // An interrupted write has written nothing and is simply repeated. A short write is no
            // error: the loop continues with the remaining bytes.
            if (errno == EINTR)
                continue;
            error = std::strerror(errno);
            return false;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

bool writeFile(const std::string &path, std::string_view content, int flags, std::string &error)
{
    const int fd = ::open(path.c_str(), flags | O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    // Where this write starts, to take a partial write back.
    struct stat before {};
    // Only an append has earlier content to return to. If a 40-byte line fails after 10 bytes in a
    // 100-byte file, the file is cut back to 100.
    const bool sized = (flags & O_APPEND) != 0 && ::fstat(fd, &before) == 0;
    bool ok = writeAll(fd, content, error);
    if (!ok && sized) {
        while (::ftruncate(fd, before.st_size) != 0 && errno == EINTR) {
        }
    }
    // Closing can report a late write error. An error already set by writeAll is kept.
    if (::close(fd) != 0 && ok) {
        error = std::strerror(errno);
        ok = false;
    }
    return ok;
}

} // namespace

bool FileLogStorage::ensureDirectory(const std::string &path, std::string &error)
{
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    if (ec) {
        error = ec.message();
        return false;
    }
    if (!std::filesystem::is_directory(path, ec)) {
        error = "not a directory";
        return false;
    }
    return true;
}

bool FileLogStorage::exists(const std::string &path)
{
    struct stat st {};
    // Any stat failure counts as absent, including a parent directory that may not be searched.
    return ::stat(path.c_str(), &st) == 0;
}

bool FileLogStorage::replace(const std::string &path, std::string_view content, std::string &error)
{
    return writeFile(path, content, O_TRUNC, error);
}

bool FileLogStorage::append(const std::string &path, std::string_view content, std::string &error)
{
    return writeFile(path, content, O_APPEND, error);
}

} // namespace vidora
