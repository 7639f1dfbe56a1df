#include "log_filters.h"

#include <mutex>
#include <shared_mutex>
#include <unordered_map>

namespace vidora {

namespace {

struct TransparentHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};

struct TagTable {
    std::shared_mutex mutex;
    std::unordered_map<std::string, bool, TransparentHash, std::equal_to<>> tags;
};

TagTable &tagTable()
{
    static TagTable table;
    return table;
}

} // namespace

bool logLevelEnabled(LogLevel)
{
    return true;
}

namespace logTagEnabled {

void set(std::string_view tag, bool enabled)
{
    auto &table = tagTable();
    std::unique_lock lock(table.mutex);
    auto it = table.tags.find(tag);
    if (it == table.tags.end())
        table.tags.emplace(std::string(tag), enabled);
    else
        it->second = enabled;
}

bool value(std::string_view tag)
{
    auto &table = tagTable();
    std::shared_lock lock(table.mutex);
    auto it = table.tags.find(tag);
    return it != table.tags.end() && it->second;
}

bool contains(std::string_view tag)
{
    auto &table = tagTable();
    std::shared_lock lock(table.mutex);
    return table.tags.find(tag) != table.tags.end();
}

void clear()
{
    auto &table = tagTable();
    std::unique_lock lock(table.mutex);
    table.tags.clear();
}

} // namespace logTagEnabled

} // namespace vidora
