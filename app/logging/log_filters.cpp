/*
 * Keeps the process-wide on/off switch of each log tag and answers lookups quickly. One table
 * guarded by a shared mutex holds the truth, while value() keeps a small cache per thread. Each
 * set() or clear() raises a generation number, and a thread whose remembered number differs drops
 * its cache.
 */
#include "log_filters.h"

#include <atomic>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>

namespace vidora {

namespace {

// With is_transparent here and in std::equal_to<>, find() accepts a string_view without building a
// std::string for the lookup.
struct TransparentHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};

struct TagTable {
    std::atomic<uint64_t> generation{1};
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
    // Any change to the table must raise the generation, otherwise threads go on answering from
    // their old slots.
    table.generation.fetch_add(1, std::memory_order_release);
}

bool value(std::string_view tag)
{
    // Most calls pass the same few short tags: a small per-thread cache answers them
    // without the lock, until any tag changes.
    struct Slot {
        char text[32];
        size_t size = SIZE_MAX;
        bool enabled = false;
    };
    thread_local Slot slots[8];
    thread_local uint64_t seenGeneration = 0;
    thread_local unsigned nextSlot = 0;

    auto &table = tagTable();
    // Read before the table lookup: if a tag changes in between, the answer is stored under the
    // older number and dropped at the next call.
    const uint64_t generation = table.generation.load(std::memory_order_acquire);
    if (generation != seenGeneration) {
        for (Slot &slot : slots)
            slot.size = SIZE_MAX;
        seenGeneration = generation;
    }
    // A tag of 33 bytes or more does not fit a slot and takes the shared lock on each call.
    const bool cacheable = tag.size() <= sizeof(Slot::text);
    if (cacheable) {
        for (const Slot &slot : slots) {
            if (slot.size == tag.size() && std::memcmp(slot.text, tag.data(), tag.size()) == 0)
                return slot.enabled;
        }
    }
    bool enabled = false;
    {
        std::shared_lock lock(table.mutex);
        auto it = table.tags.find(tag);
        enabled = it != table.tags.end() && it->second;
    }
    if (cacheable) {
        // Slots are reused in turn, so a ninth distinct tag overwrites the first. Unknown tags are
        // cached too, as disabled.
        Slot &slot = slots[nextSlot++ % 8];
        std::memcpy(slot.text, tag.data(), tag.size());
        slot.size = tag.size();
        slot.enabled = enabled;
    }
    return enabled;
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
    table.generation.fetch_add(1, std::memory_order_release);
}

} // namespace logTagEnabled

} // namespace vidora
