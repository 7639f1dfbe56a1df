#pragma once

#include <QJSEngine>

namespace vidora {

// The one instance of a service that the composition root creates and owns, handed to
// whoever asks for it, QML singletons included. Nothing is created on first touch: the
// slot is empty until the owner sets it, and the owner clears it when it goes.
template <typename T>
class ServiceInstance
{
public:
    static T *get() { return current_; }
    static void set(T *instance) { current_ = instance; }
    static void clearIf(const T *instance)
    {
        if (current_ == instance)
            current_ = nullptr;
    }
    // For a QML singleton's create(): the C++-owned instance (null when none is set,
    // which QML reports as an error instead of crashing).
    static T *forQml()
    {
        if (current_)
            QJSEngine::setObjectOwnership(current_, QJSEngine::CppOwnership);
        return current_;
    }

private:
    static inline T *current_ = nullptr;
};

} // namespace vidora
