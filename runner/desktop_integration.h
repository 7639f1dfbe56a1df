#pragma once

namespace vidora {

// The desktop entry's name ("app.vidora.Vidora"): the .desktop file, the AppStream
// component and the icon are all named after the bundle identifier.
inline constexpr char kDesktopEntryName[] = "app.vidora.Vidora";

// Gives the application its icon (every window carries it) and names its desktop
// entry, so task bars and docks show Vidora's icon and group the window with its
// launcher. On macOS it also installs the application delegate's answers. Call after
// the QGuiApplication exists and before the first window.
void integrateWithDesktop();

#if defined(__APPLE__)
// application_delegate_macos.mm: secure restorable state answered as supported, and
// the application terminated once its last window has closed.
void installApplicationDelegateHooks();
#endif

} // namespace vidora
