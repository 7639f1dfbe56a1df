#pragma once

namespace vidora {

// SIGTERM, SIGINT and SIGHUP end the event loop in an orderly way, so the exit path
// runs (pending log lines are written) instead of the process dying mid-write.
void installExitSignalHandlers();

} // namespace vidora
