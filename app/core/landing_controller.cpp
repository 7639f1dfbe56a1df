/*
 * Replaces all routes with home once a single-shot delay of kDelayMs, begun by start(), has run
 * out.
 */
#include "landing_controller.h"

#include "navigator.h"

#include "logging/startup_marks.h"

namespace vidora {

LandingController::LandingController(QObject *parent)
    : QObject(parent)
{
    timer_.setSingleShot(true);
    timer_.setInterval(kDelayMs);
    connect(&timer_, &QTimer::timeout, this, [this] {
        // Chosen at timeout: a navigator given through setNavigator wins over the global instance.
        Navigator *nav = navigator_ ? navigator_.data() : Navigator::instance();
        markStartup(QStringLiteral("home route"));
        if (nav)
            nav->replaceAll(routeName(AppRouters::home));
    });
}

LandingController::~LandingController()
{
    timer_.stop();
}

void LandingController::setNavigator(Navigator *navigator)
{
    if (navigator_ == navigator)
        return;
    navigator_ = navigator;
    Q_EMIT navigatorChanged();
}

void LandingController::start()
{
    // A repeated call while the timer runs does not restart the delay.
    if (!timer_.isActive())
        timer_.start();
}

} // namespace vidora
