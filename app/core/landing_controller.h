#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QTimer>

#include "navigator.h"

namespace vidora {

// The landing page's controller: 100 ms after it starts, it replaces the whole
// navigator stack with "/home". It lives and dies with the landing page.
class LandingController : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(vidora::Navigator *navigator READ navigator WRITE setNavigator NOTIFY navigatorChanged)
public:
    static constexpr int kDelayMs = 100;

    explicit LandingController(QObject *parent = nullptr);
    ~LandingController() override;

    Navigator *navigator() const { return navigator_; }
    void setNavigator(Navigator *navigator);

    // Starts the countdown to "/home" (called when the page has been built).
    void start();

    void classBegin() override {}
    void componentComplete() override { start(); }

Q_SIGNALS:
    void navigatorChanged();

private:
    QPointer<Navigator> navigator_;
    QTimer timer_;
};

} // namespace vidora
