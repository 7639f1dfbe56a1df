#pragma once

#include "platform/preference_store.h"

#include <qcoro/qcorotask.h>

namespace vidora {

// The application's preferences: loaded once during start-up, then read synchronously.
namespace Preferences {
// Loads the store on first use and keeps it for the process. A failed load throws;
// the next call tries again.
QCoro::Task<PreferenceStore *> obtain();
// The loaded store, or nullptr before the first successful load.
PreferenceStore *current();
void resetForTests();
} // namespace Preferences

} // namespace vidora
