#pragma once

#include "platform/preference_store.h"

#include <qcoro/qcorotask.h>

namespace vidora {

// The application's preferences: loaded once during start-up, then read synchronously.
namespace Preferences {
// Loads the store on first use and keeps it for the process. Never fails: a store
// that cannot be used holds its values in memory (see PreferenceStore).
QCoro::Task<PreferenceStore *> obtain();
// The loaded store, or nullptr before the first successful load.
PreferenceStore *current();
void resetForTests();
} // namespace Preferences

} // namespace vidora
