#include "preferences.h"

#include <memory>

namespace vidora::Preferences {

namespace {
std::unique_ptr<PreferenceStore> &slot()
{
    static std::unique_ptr<PreferenceStore> store;
    return store;
}
} // namespace

QCoro::Task<PreferenceStore *> obtain()
{
    // QSettings reads its file synchronously, so a load never overlaps another one.
    if (!slot())
        slot() = PreferenceStore::open();
    co_return slot().get();
}

PreferenceStore *current()
{
    return slot().get();
}

void resetForTests()
{
    slot().reset();
}

} // namespace vidora::Preferences
