#pragma once

#include <string>
#include <string_view>

namespace vidora {

// The blocking file operations of the logger. They run on the writer thread only.
// Tests substitute their own to count appends, fail writes or hold the writer back.
class LogStorage
{
public:
    virtual ~LogStorage() = default;
    virtual bool ensureDirectory(const std::string &path, std::string &error) = 0;
    virtual bool exists(const std::string &path) = 0;
    // Replaces the content of `path`, creating the file if needed.
    virtual bool replace(const std::string &path, std::string_view content, std::string &error) = 0;
    // Appends to `path` with one write, creating the file if needed. All or nothing: a
    // write that fails part-way (a full disk) is taken back, so the file never holds a
    // partial line for later lines to be glued onto.
    virtual bool append(const std::string &path, std::string_view content, std::string &error) = 0;
};

// Plain POSIX files.
class FileLogStorage final : public LogStorage
{
public:
    bool ensureDirectory(const std::string &path, std::string &error) override;
    bool exists(const std::string &path) override;
    bool replace(const std::string &path, std::string_view content, std::string &error) override;
    bool append(const std::string &path, std::string_view content, std::string &error) override;
};

} // namespace vidora
