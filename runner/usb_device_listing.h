#pragma once

namespace vidora {

// `vidora --list-usb-devices`: registers the native plug-ins as a normal start does,
// asks the USB plug-in for "getInsertedUsbDevices" over the application's end of the
// channel and prints each record it answers as one compact JSON object per line on
// standard output. The plug-in's diagnostic lines go to standard error. No window, no
// display: a plain core application. Answers the process exit code.
int runUsbDeviceListing(int argc, char **argv);

} // namespace vidora
