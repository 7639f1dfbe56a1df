// The application delegate's answers that Qt's own delegate leaves to the system
// default. Qt installs its delegate when the QGuiApplication starts; the methods are
// added to (or replace those of) that delegate's class.

#include "desktop_integration.h"

#import <AppKit/AppKit.h>
#include <objc/runtime.h>

#include <string>

namespace {

BOOL answerYes(id, SEL, NSApplication *)
{
    return YES;
}

void answerYesTo(Class delegateClass, SEL selector)
{
    // BOOL is a signed char on Intel and a bool on Apple silicon.
    const std::string types = std::string(@encode(BOOL)) + "@:@";
    class_replaceMethod(delegateClass, selector, reinterpret_cast<IMP>(&answerYes), types.c_str());
}

} // namespace

namespace vidora {

void installApplicationDelegateHooks()
{
    id<NSApplicationDelegate> delegate = [NSApp delegate];
    if (!delegate)
        return;
    Class delegateClass = object_getClass(delegate);
    // Windows restored on relaunch are decoded securely.
    answerYesTo(delegateClass, @selector(applicationSupportsSecureRestorableState:));
    // Termination still goes through Qt's applicationShouldTerminate:, which ends the
    // event loop in order.
    answerYesTo(delegateClass, @selector(applicationShouldTerminateAfterLastWindowClosed:));
}

} // namespace vidora
