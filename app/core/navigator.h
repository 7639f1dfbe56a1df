#pragma once

#include "platform/service_instance.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <vector>

class QQmlEngine;
class QJSEngine;

namespace vidora {

// The named routes; a route's name is "/" followed by the value's name.
enum class AppRouters { landing, web, home, setting, album, viewer };
QString routeName(AppRouters route);
bool isKnownRoute(const QString &name);

enum class RouteChangeType { push, pop, replace };

class RouteChangeEvent
{
    Q_GADGET
    Q_PROPERTY(QString route MEMBER route)
    Q_PROPERTY(QString previousRoute MEMBER previousRoute)
    Q_PROPERTY(vidora::RouteChangeType type MEMBER type)
public:
    QString route;
    QString previousRoute; // empty when there is none
    RouteChangeType type = RouteChangeType::push;

    bool operator==(const RouteChangeEvent &) const = default;
};

// Told of every change of the navigator's stack, in registration order.
class NavigatorObserver
{
public:
    virtual ~NavigatorObserver() = default;
    virtual void didPush(const QString &route, const QString &previousRoute) = 0;
    virtual void didPop(const QString &route, const QString &previousRoute) = 0;
    virtual void didReplace(const QString &newRoute, const QString &oldRoute) = 0;
    virtual void didRemove(const QString &route, const QString &previousRoute) = 0;
};

// Broadcasts every navigator change as a RouteChangeEvent (any number of listeners,
// no replay). A removal is reported as a replacement.
class RouteChangeObserver : public QObject, public NavigatorObserver
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~RouteChangeObserver() override { ServiceInstance<RouteChangeObserver>::clearIf(this); }

    // The application's broadcast, set by the composition root.
    static RouteChangeObserver *instance() { return ServiceInstance<RouteChangeObserver>::get(); }
    static void setInstance(RouteChangeObserver *observer) { ServiceInstance<RouteChangeObserver>::set(observer); }

    void didPush(const QString &route, const QString &previousRoute) override;
    void didPop(const QString &route, const QString &previousRoute) override;
    void didReplace(const QString &newRoute, const QString &oldRoute) override;
    void didRemove(const QString &route, const QString &previousRoute) override;

Q_SIGNALS:
    void routeChanged(const vidora::RouteChangeEvent &event);
};

// The route stack. The QML StackView follows its signals; controllers and tests
// drive it through the operations below.
class Navigator : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QStringList routes READ routes NOTIFY routesChanged)
    Q_PROPERTY(QString currentRoute READ currentRoute NOTIFY routesChanged)
    Q_PROPERTY(bool canPop READ canPop NOTIFY routesChanged)
public:
    struct Entry {
        int key = 0;
        QString name;
        QVariantMap arguments;
    };

    explicit Navigator(QObject *parent = nullptr);
    ~Navigator() override;

    // The instance the QML singleton hands out; set by the composition root.
    static Navigator *instance() { return ServiceInstance<Navigator>::get(); }
    static void setInstance(Navigator *navigator) { ServiceInstance<Navigator>::set(navigator); }
    static Navigator *create(QQmlEngine *, QJSEngine *) { return ServiceInstance<Navigator>::forQml(); }

    void addObserver(NavigatorObserver *observer);
    void removeObserver(NavigatorObserver *observer);

    QStringList routes() const;
    QString currentRoute() const;
    bool canPop() const { return stack_.size() > 1; }
    const std::vector<Entry> &entries() const { return stack_; }

    // Mounts the initial route on an empty stack.
    Q_INVOKABLE bool mount(const QString &initialRoute);
    Q_INVOKABLE bool push(const QString &name, const QVariantMap &arguments = {});
    Q_INVOKABLE bool pop();
    // Replaces the top route.
    Q_INVOKABLE bool replace(const QString &name, const QVariantMap &arguments = {});
    // Pushes `name` and removes every route below it.
    Q_INVOKABLE bool replaceAll(const QString &name, const QVariantMap &arguments = {});
    // Removes the topmost route named `name`, wherever it is in the stack.
    Q_INVOKABLE bool removeRoute(const QString &name);
    // For the view: the whole stack as [{key, name, arguments}, ...].
    Q_INVOKABLE QVariantList entryList() const;

Q_SIGNALS:
    void routesChanged();
    // Operations for the view, emitted after the stack has changed.
    void pushed(int key, const QString &name, const QVariantMap &arguments);
    void popped();
    void replacedTop(int key, const QString &name, const QVariantMap &arguments);
    void replacedAll(int key, const QString &name, const QVariantMap &arguments);
    void removedAt(int index);

private:
    bool accept(const QString &name, const char *operation) const;
    Entry makeEntry(const QString &name, const QVariantMap &arguments);

    std::vector<Entry> stack_;
    std::vector<NavigatorObserver *> observers_;
    int nextKey_ = 1;
};

} // namespace vidora
