#pragma once

namespace vidora {

// `vidora --list-cameras`: the capture devices the camera component lists (virtual
// ones included with --virtual-cameras N), one per line, without a window or a display.
// Answers the process exit code.
int runCameraListing(int argc, char **argv);

} // namespace vidora
