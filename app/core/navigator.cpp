/*
 * Keeps the application's route stack and announces each change to it. An operation that names a
 * new route first checks it with accept(), then changes stack_, and only then tells the outside
 * world: the operation's own signal for the view, routesChanged, and at last the registered
 * observers. Whoever is notified therefore sees the new stack. RouteChangeObserver is one such
 * observer and turns the callbacks into a single signal. Failed operations return false and notify
 * nobody.
 */
#include "navigator.h"

#include "logging/app_log.h"

#include <QJSEngine>
#include <QMetaEnum>

#include <algorithm>

namespace vidora {

namespace {
// Indexed by the value of AppRouters, so both lists must keep the same order: AppRouters::home is
// 2 and yields "/home".
const char *const kRouteNames[] = {"landing", "web", "home", "setting", "album", "viewer"};
} // namespace

QString routeName(AppRouters route)
{
    return QLatin1Char('/') + QLatin1String(kRouteNames[static_cast<int>(route)]);
}

// Only an exact "/" plus a listed name passes: "/web" is known, while "web", "/" and an empty
// string are not. The size test comes first because front() needs a non-empty string.
bool isKnownRoute(const QString &name)
{
    for (const char *n : kRouteNames) {
        if (name.size() > 1 && name.front() == QLatin1Char('/') && QStringView(name).mid(1) == QLatin1String(n))
            return true;
    }
    return false;
}

void RouteChangeObserver::didPush(const QString &route, const QString &previousRoute)
{
    Q_EMIT routeChanged({route, previousRoute, RouteChangeType::push});
}

void RouteChangeObserver::didPop(const QString &route, const QString &previousRoute)
{
    Q_EMIT routeChanged({route, previousRoute, RouteChangeType::pop});
}

void RouteChangeObserver::didReplace(const QString &newRoute, const QString &oldRoute)
{
    Q_EMIT routeChanged({newRoute, oldRoute, RouteChangeType::replace});
}

void RouteChangeObserver::didRemove(const QString &route, const QString &previousRoute)
{
    // Sent with the type replace, but the fields differ from didReplace: here route is the one
    // that went away and previousRoute the one beneath it.
    Q_EMIT routeChanged({route, previousRoute, RouteChangeType::replace});
}

Navigator::Navigator(QObject *parent)
    : QObject(parent)
{
}

Navigator::~Navigator()
{
    ServiceInstance<Navigator>::clearIf(this);
}

// Null and repeated observers are ignored, since the notification loops call each pointer
// unchecked. The navigator doesn't own observers: remove one before it is destroyed, and not from
// inside a callback, because the loops iterate observers_ directly.
void Navigator::addObserver(NavigatorObserver *observer)
{
    if (observer && std::find(observers_.begin(), observers_.end(), observer) == observers_.end())
        observers_.push_back(observer);
}

void Navigator::removeObserver(NavigatorObserver *observer)
{
    observers_.erase(std::remove(observers_.begin(), observers_.end(), observer), observers_.end());
}

QStringList Navigator::routes() const
{
    QStringList out;
    for (const Entry &e : stack_)
        out << e.name;
    return out;
}

QString Navigator::currentRoute() const
{
    return stack_.empty() ? QString() : stack_.back().name;
}

bool Navigator::accept(const QString &name, const char *operation) const
{
    if (isKnownRoute(name))
        return true;
    appLog(QStringLiteral("[Navigator] %1: unknown route \"%2\"").arg(QLatin1String(operation), name), true);
    return false;
}

// Every entry gets a fresh key, even when a route replaces itself, so two entries with the same
// name stay distinguishable.
Navigator::Entry Navigator::makeEntry(const QString &name, const QVariantMap &arguments)
{
    return Entry{nextKey_++, name, arguments};
}

bool Navigator::mount(const QString &initialRoute)
{
    if (!stack_.empty()) {
        appLog(QStringLiteral("[Navigator] mount: already mounted"), true);
        return false;
    }
    // Going through push() means observers get didPush with an empty previous route. An unknown
    // name leaves the stack empty, so mounting can be tried again.
    return push(initialRoute);
}

bool Navigator::push(const QString &name, const QVariantMap &arguments)
{
    if (!accept(name, "push"))
        return false;
    const QString previous = currentRoute();
    stack_.push_back(makeEntry(name, arguments));
    appLog(QStringLiteral("[Navigator] push %1").arg(name));
    Q_EMIT pushed(stack_.back().key, name, arguments);
    Q_EMIT routesChanged();
    for (NavigatorObserver *o : observers_)
        o->didPush(name, previous);
    return true;
}

bool Navigator::pop()
{
    // The last route can't be popped; canPop() uses the same limit.
    if (stack_.size() <= 1)
        return false;
    const QString popped = stack_.back().name;
    stack_.pop_back();
    const QString uncovered = currentRoute();
    appLog(QStringLiteral("[Navigator] pop %1").arg(popped));
    // The local variable popped hides the signal of that name, hence the explicit this.
    Q_EMIT this->popped();
    Q_EMIT routesChanged();
    for (NavigatorObserver *o : observers_)
        o->didPop(popped, uncovered);
    return true;
}

bool Navigator::replace(const QString &name, const QVariantMap &arguments)
{
    if (!accept(name, "replace"))
        return false;
    // With nothing to replace, this counts as a push, and observers get didPush instead of
    // didReplace.
    if (stack_.empty())
        return push(name, arguments);
    const QString old = stack_.back().name;
    stack_.back() = makeEntry(name, arguments);
    appLog(QStringLiteral("[Navigator] replace %1 with %2").arg(old, name));
    Q_EMIT replacedTop(stack_.back().key, name, arguments);
    Q_EMIT routesChanged();
    for (NavigatorObserver *o : observers_)
        o->didReplace(name, old);
    return true;
}

bool Navigator::replaceAll(const QString &name, const QVariantMap &arguments)
{
    if (!accept(name, "replaceAll"))
        return false;
    // The copy outlives the clearing below and supplies the names for the removal notices.
    const std::vector<Entry> removed = stack_;
    const QString previous = currentRoute();
    stack_.clear();
    stack_.push_back(makeEntry(name, arguments));
    appLog(QStringLiteral("[Navigator] replace all with %1").arg(name));
    Q_EMIT replacedAll(stack_.back().key, name, arguments);
    Q_EMIT routesChanged();
    // Same order of notifications as a push followed by the removal of every route
    // below it, topmost first.
    for (NavigatorObserver *o : observers_)
        o->didPush(name, previous);
    // Replacing /home, /album, /viewer with /setting gives didPush(/setting, /viewer), then
    // didRemove(/viewer, /album), didRemove(/album, /home) and didRemove(/home, empty).
    for (auto it = removed.rbegin(); it != removed.rend(); ++it) {
        const auto below = std::next(it);
        const QString previousRoute = below == removed.rend() ? QString() : below->name;
        for (NavigatorObserver *o : observers_)
            o->didRemove(it->name, previousRoute);
    }
    return true;
}

bool Navigator::removeRoute(const QString &name)
{
    // Searching from the back finds the topmost match. Unlike pop(), this may remove the only
    // route and leave the stack empty.
    auto it = std::find_if(stack_.rbegin(), stack_.rend(), [&](const Entry &e) { return e.name == name; });
    if (it == stack_.rend())
        return false;
    // base() points one past the match: for /album in /home, /album, /home it is at index 2, so
    // the result is 1.
    const auto index = static_cast<int>(std::distance(stack_.begin(), it.base()) - 1);
    const QString previousRoute = index > 0 ? stack_[size_t(index) - 1].name : QString();
    stack_.erase(stack_.begin() + index);
    appLog(QStringLiteral("[Navigator] remove %1").arg(name));
    Q_EMIT removedAt(index);
    Q_EMIT routesChanged();
    for (NavigatorObserver *o : observers_)
        o->didRemove(name, previousRoute);
    return true;
}

QVariantList Navigator::entryList() const
{
    QVariantList out;
    for (const Entry &e : stack_)
        out << QVariantMap{{QStringLiteral("key"), e.key}, {QStringLiteral("name"), e.name},
                           {QStringLiteral("arguments"), e.arguments}};
    return out;
}

} // namespace vidora
