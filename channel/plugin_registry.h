#pragma once

// Plug-in registration. A native plug-in asks the registry for a registrar under its
// key (its class name), creates its channels on the registrar's messenger and hands
// its object to the registrar, which keeps it for as long as the registry lives.

#include "binary_messenger.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <vector>

namespace vidora::channel {

class PluginRegistrar
{
public:
    PluginRegistrar(QString key, BinaryMessenger &messenger) : key_(std::move(key)), messenger_(messenger) {}
    ~PluginRegistrar();

    const QString &key() const { return key_; }
    // The native end: channels created here talk to the application.
    BinaryMessenger &messenger() { return messenger_; }
    // Keeps `plugin` alive until the registry is destroyed.
    void keep(std::unique_ptr<QObject> plugin);
    // What serves the key: a component inside the process (which keeps no object here),
    // or the library of a channel plug-in.
    void setServedBy(QString servedBy) { servedBy_ = std::move(servedBy); }
    const QString &servedBy() const { return servedBy_; }

private:
    QString key_;
    BinaryMessenger &messenger_;
    QString servedBy_;
    std::vector<std::unique_ptr<QObject>> plugins_;
};

class PluginRegistry
{
public:
    explicit PluginRegistry(BinaryMessenger &nativeEnd) : nativeEnd_(nativeEnd) {}

    // The registrar for `key`; nullptr when that key is registered already (a plug-in
    // registers once per process).
    PluginRegistrar *registrarFor(const QString &key);
    bool contains(const QString &key) const { return registrars_.count(key) != 0; }
    // The keys in registration order.
    const QStringList &keys() const { return order_; }
    const PluginRegistrar *registrar(const QString &key) const;

private:
    BinaryMessenger &nativeEnd_;
    std::map<QString, std::unique_ptr<PluginRegistrar>> registrars_;
    QStringList order_;
};

// What the composition root owns: the messenger between the two sides and the registry
// of the native plug-ins on its native end. The application's channel clients use
// applicationMessenger().
class PluginHost
{
public:
    PluginHost() : registry_(messengers_.nativeEnd()) {}

    BinaryMessenger &applicationMessenger() { return messengers_.applicationEnd(); }
    PluginRegistry &registry() { return registry_; }

private:
    MessengerPair messengers_;
    PluginRegistry registry_; // destroyed first: plug-ins go before the messenger
};

} // namespace vidora::channel
