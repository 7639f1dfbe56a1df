/*
 * Drives a viewer over a list of photo and video records. start, next, previous and pageSettled
 * all take the same path: they set the index, then prepare either resets the photo view or opens a
 * player. Zoom runs as a loop: the controller sends requests through ZoomController, and the
 * view's reports come back to onZoomReport, which turns them into a scale relative to the fitted
 * picture. Player work and file actions are coroutines started detached, so code after a wait must
 * reckon with a destroyed controller or a replaced player. Everything runs on state held by the
 * one controller, without locks.
 */
#include "media_viewer_controller.h"

#include "album_controller.h"
#include "media_store.h"

#include "core/app_zone.h"
#include "core/navigator.h"
#include "core/overlay_service.h"
#include "localization/localization.h"
#include "logging/app_log.h"

#include <QDateTime>
#include <QPointer>

#include <algorithm>
#include <cmath>
#include <exception>
#include <stdexcept>

namespace vidora {

namespace {

// Player steps whose failures do not matter (stopping, releasing, the end of playback).
QCoro::Task<> runQuietly(VideoPlayerPtr player, std::function<QCoro::Task<>(VideoPlayer &)> step)
{
    // The player and the step are held by value in the coroutine frame, so both outlive the wait
    // even when the controller has dropped the player. The catch also matters because the callers
    // start this detached and nobody would receive the exception.
    try {
        auto task = step(*player);
        co_await task;
    } catch (...) {
        appLog(QStringLiteral("[MediaViewer] player step failed: ") + describeError(std::current_exception()));
    }
}

// Limits a relative scale, where 1.0 is the fitted picture, to 0.5 through 4.0.
double clampScale(double value)
{
    return std::clamp(value, MediaViewerController::kMinScale, MediaViewerController::kMaxScale);
}

} // namespace

MediaDeleter albumDeleter()
{
    // The album's deletion, which also takes the records out of its grid and refreshes
    // the newest capture; where no album lives, the files are deleted through the media
    // store.
    return [](QList<AlbumModelPtr> records) -> QCoro::Task<bool> {
        // The album is looked up when the deletion runs, not when the deleter is made, so an album
        // opened or closed in between is taken into account.
        if (AlbumController *album = AlbumController::active()) {
            auto deleting = album->deleteSelected(std::move(records));
            co_return co_await deleting;
        }
        MediaStore *store = MediaStore::instance();
        if (!store)
            co_return false;
        auto deleting = store->deleteFiles(std::move(records));
        co_return co_await deleting;
    };
}

// ---- ZoomController ----

void ZoomController::setScale(double viewScale)
{
    // Changes no field here: viewScale_ follows only when the view answers through report.
    Q_EMIT scaleRequested(viewScale);
}

void ZoomController::setRotation(double radians)
{
    Q_EMIT rotationRequested(radians);
}

void ZoomController::reset()
{
    // The fields are cleared before the signal, so a report made while the signal is being handled
    // is not overwritten.
    hasScale_ = false;
    viewScale_ = 1.0;
    rotation_ = 0.0;
    position_ = {};
    Q_EMIT resetRequested();
}

void ZoomController::report(bool hasScale, double viewScale, double rotation, QPointF position)
{
    // A scale that is zero, negative, infinite or NaN counts as no scale, because onZoomReport may
    // take it as the divisor for later reports. viewScale_ then keeps its last usable value, while
    // rotation and position are stored regardless.
    hasScale_ = hasScale && std::isfinite(viewScale) && viewScale > 0;
    if (hasScale_)
        viewScale_ = viewScale;
    rotation_ = rotation;
    position_ = position;
    Q_EMIT stateReported();
}

// ---- MediaViewerController ----

const QString MediaViewerController::kRoute = QStringLiteral("/viewer");

MediaViewerController::MediaViewerController(QObject *parent)
    : QObject(parent)
    , tag_(QStringLiteral("mediaViewer_") + QString::number(QDateTime::currentMSecsSinceEpoch()))
{
    connect(&zoom_, &ZoomController::stateReported, this, &MediaViewerController::onZoomReport);
}

MediaViewerController::~MediaViewerController()
{
    // The pause started here holds its own reference to the player, so it can finish after the
    // controller is gone.
    releaseVideo();
}

void MediaViewerController::start(const QVariantMap &arguments)
{
    const QVariant value = arguments.value(QStringLiteral("records"));
    QList<AlbumModelPtr> records;
    // Only an exact type match is unpacked directly; otherwise each item is converted separately.
    // An item that is no record becomes null and is dropped by the other overload. A missing index
    // reads as 0.
    if (value.metaType() == QMetaType::fromType<QList<AlbumModelPtr>>()) {
        records = value.value<QList<AlbumModelPtr>>();
    } else {
        // Arguments that went through JavaScript may arrive as a list of records.
        for (const QVariant &item : value.toList())
            records.append(item.value<AlbumModelPtr>());
    }
    start(std::move(records), arguments.value(QStringLiteral("index")).toInt());
}

void MediaViewerController::start(QList<AlbumModelPtr> records, int index)
{
    records_ = std::move(records);
    // Later code dereferences records without checking, so nulls must go first. The index is then
    // clamped to the shortened list.
    records_.removeAll(nullptr);
    Q_EMIT recordsChanged();
    // Must come before the clamp, whose upper bound would be -1 for an empty list.
    if (records_.isEmpty()) {
        appLog(QStringLiteral("[MediaViewer] opened without records"), true);
        return;
    }
    setCurrentIndex(std::clamp(index, 0, int(records_.size()) - 1));
    // Sent even when the index did not change: opening at 0 leaves setCurrentIndex silent, but the
    // page view still has to be placed.
    Q_EMIT jumpRequested(currentIndex_);
    prepare(currentIndex_);
}

AlbumModelPtr MediaViewerController::current() const
{
    if (records_.isEmpty())
        throw std::logic_error("Media list is empty");
    return records_[std::clamp(currentIndex_, 0, int(records_.size()) - 1)];
}

bool MediaViewerController::currentIsVideo() const
{
    return !records_.isEmpty() && current()->isVideo();
}

bool MediaViewerController::isPhotoShown() const
{
    // Not simply the opposite of currentIsVideo: both are false for an empty list, where current()
    // would throw.
    return !records_.isEmpty() && !current()->isVideo();
}

QString MediaViewerController::pathAt(int index) const
{
    return index >= 0 && index < records_.size() ? records_[index]->path() : QString();
}

bool MediaViewerController::isVideoAt(int index) const
{
    return index >= 0 && index < records_.size() && records_[index]->isVideo();
}

QUrl MediaViewerController::urlAt(int index) const
{
    return index >= 0 && index < records_.size() ? QUrl::fromLocalFile(records_[index]->path()) : QUrl();
}

int MediaViewerController::scalePercent() const
{
    // Rounds rather than truncates: three zoom steps from 1.0 give 1.728, shown as 173 instead of
    // 172.
    return int(std::lround(scale_ * 100));
}

void MediaViewerController::setCurrentIndex(int index)
{
    // Only stores and announces the index. Callers must call prepare themselves, or the previous
    // record's player and zoom stay in place.
    if (currentIndex_ == index)
        return;
    currentIndex_ = index;
    Q_EMIT currentIndexChanged();
}

void MediaViewerController::setScale(double scale)
{
    if (scale_ == scale)
        return;
    scale_ = scale;
    Q_EMIT photoChanged();
}

void MediaViewerController::setVideoReady(bool ready)
{
    if (isVideoReady_ == ready)
        return;
    isVideoReady_ = ready;
    Q_EMIT videoChanged();
}

MediaStore *MediaViewerController::store() const
{
    return store_ ? store_ : MediaStore::instance();
}

// ---- preparing records ----

void MediaViewerController::prepare(int index)
{
    if (records_.isEmpty())
        return;
    const AlbumModelPtr record = records_[std::clamp(index, 0, int(records_.size()) - 1)];
    if (record->isVideo()) {
        // The old base belongs to the photo just left. The old player needs no release here
        // because openVideo does that first.
        baseCaptured_ = false;
        startDetached(openVideo(record->path()));
    } else {
        releaseVideo();
        resetPhoto();
    }
}

QCoro::Task<> MediaViewerController::openVideo(QString path)
{
    // Guards the waits below: `this` may be destroyed during any of them, while the local `player`
    // keeps the player itself alive. Releasing the old player first also makes any earlier
    // openVideo still waiting see itself as superseded.
    QPointer<MediaViewerController> self(this);
    releaseVideo();
    completionHandled_ = false;
    const VideoPlayerPtr player = playerFactory_ ? playerFactory_(path) : makeMultimediaPlayer(path);
    player_ = player;
    Q_EMIT videoChanged();

    // After each wait the viewer may be gone, or a newer record may have replaced this
    // player: then the steps stop here, so only the newest player ever plays.
    const auto superseded = [&] { return !self || player_ != player; };
    bool ready = false;
    try {
        auto opening = player->initialize();
        const bool opened = co_await opening;
        if (superseded())
            co_return;
        if (opened) {
            auto looping = player->setLooping(false);
            co_await looping;
            if (superseded())
                co_return;
            // Connected before playback starts, so the end of a very short video is not missed.
            watchCompletion(true);
            auto playing = player->play();
            co_await playing;
            if (superseded())
                co_return;
            ready = true;
        } else {
            appLog(QStringLiteral("[MediaViewer] cannot open ") + path, true);
        }
    } catch (...) {
        appLog(QStringLiteral("[MediaViewer] cannot play %1: %2").arg(path, describeError(std::current_exception())),
               true);
    }
    // Checked again because an exception skips the checks inside the try block, and the lines
    // below touch members. `self` is tested before player_ for the same reason: the member must
    // not be read once the controller is gone.
    if (superseded())
        co_return;
    if (ready)
        setScale(1.0);
    setVideoReady(ready);
}

void MediaViewerController::releaseVideo()
{
    if (player_) {
        // Disconnected first, so state changes caused by the pause below are not taken for the end
        // of playback.
        watchCompletion(false);
        VideoPlayerPtr player = std::move(player_);
        player_.reset();
        player->setVideoOutput(nullptr);
        startDetached(runQuietly(std::move(player), [](VideoPlayer &p) { return p.pause(); }));
        completionHandled_ = false;
        // Written directly so that one videoChanged announces both the missing player and the lost
        // readiness; the setVideoReady call after the block then normally finds nothing to change.
        isVideoReady_ = false;
        Q_EMIT videoChanged();
    }
    setVideoReady(false);
}

void MediaViewerController::togglePlay()
{
    if (!player_ || !player_->initialized())
        return;
    if (player_->playing()) {
        startDetached(runQuietly(player_, [](VideoPlayer &p) { return p.pause(); }));
        return;
    }
    // After a video has ended, the flag is set and the watch is off. Both are re-armed here,
    // otherwise a second run to the end would go unnoticed.
    completionHandled_ = false;
    watchCompletion(true);
    startDetached(runQuietly(player_, [](VideoPlayer &p) { return p.play(); }));
}

void MediaViewerController::seekTo(qint64 positionMs)
{
    if (!player_ || !player_->initialized())
        return;
    startDetached(runQuietly(player_, [positionMs](VideoPlayer &p) { return p.seekTo(positionMs); }));
}

void MediaViewerController::watchCompletion(bool on)
{
    // Dropping the old connection first keeps at most one alive, so repeated calls with true do
    // not make onPlayerState run twice per change.
    if (completionWatch_) {
        disconnect(completionWatch_);
        completionWatch_ = {};
    }
    if (on && player_)
        completionWatch_ =
            connect(player_.get(), &VideoPlayer::stateChanged, this, &MediaViewerController::onPlayerState);
}

void MediaViewerController::onPlayerState()
{
    if (!player_ || !player_->initialized() || completionHandled_)
        return;
    // A duration of 0 is not treated as a finished video, whatever completed() says.
    if (player_->duration() != 0 && player_->completed()) {
        // Rest on the last picture.
        completionHandled_ = true;
        // The flag and the disconnect come before the seek, since seeking and pausing may change
        // the player's state and would otherwise start this again.
        watchCompletion(false);
        startDetached(runQuietly(player_, [](VideoPlayer &p) -> QCoro::Task<> {
            auto seeking = p.seekTo(p.duration());
            co_await seeking;
            auto pausing = p.pause();
            co_await pausing;
        }));
    }
}

// ---- photo ----

void MediaViewerController::onZoomReport()
{
    // Reports that arrive while a video is shown, or before the view has laid out, must not become
    // the base.
    if (!isPhotoShown() || !zoom_.hasScale())
        return;
    if (!baseCaptured_) {
        // The first usable report after a reset defines 100%. With a fitted view scale of 0.4, a
        // later report of 0.6 gives 0.6 / 0.4 = 1.5, and one of 2.0 gives 5, clamped to 4.
        baseScale_ = zoom_.viewScale();
        baseCaptured_ = true;
    }
    const double scale = clampScale(zoom_.viewScale() / baseScale_);
    const bool changed = scale != scale_ || zoom_.rotation() != rotation_;
    scale_ = scale;
    rotation_ = zoom_.rotation();
    if (changed)
        Q_EMIT photoChanged();
}

void MediaViewerController::zoomIn()
{
    if (!isPhotoShown())
        return;
    // From 1.0, seven steps reach about 3.58 and the eighth would give 4.30, so it is cut to 4.0;
    // further presses return below.
    const double value = clampScale(scale_ * kZoomStep);
    if (value == scale_)
        return;
    setScale(value);
    // The view works in its own units, so the relative value is multiplied by the base: with base
    // 0.4, a step from 1.0 to 1.2 requests 0.48. Without a captured base the last reported scale
    // stands in, or 1.0 if there is none.
    const double base = baseCaptured_ ? baseScale_ : (zoom_.hasScale() ? zoom_.viewScale() : 1.0);
    zoom_.setScale(base * value);
}

void MediaViewerController::zoomOut()
{
    if (!isPhotoShown())
        return;
    // From 1.0 the fourth step would give 0.48 and is cut to 0.5. Stepping up again then goes 0.6,
    // 0.72, 0.864, 1.037, so it does not land on 1.0 exactly; resetZoom does.
    const double value = clampScale(scale_ / kZoomStep);
    if (value == scale_)
        return;
    setScale(value);
    const double base = baseCaptured_ ? baseScale_ : (zoom_.hasScale() ? zoom_.viewScale() : 1.0);
    zoom_.setScale(base * value);
}

void MediaViewerController::rotate()
{
    if (!isPhotoShown())
        return;
    // Never reduced to one turn: the view turns the short way each time.
    rotation_ += kQuarterTurn;
    // The total keeps growing: four presses from 0 request about 6.28, not 0.
    zoom_.setRotation(rotation_);
    Q_EMIT photoChanged();
}

void MediaViewerController::resetPhoto()
{
    // Unlike resetZoom, does not ask whether a photo is shown, clears rotation_ at once and always
    // emits photoChanged.
    zoom_.reset();
    rotation_ = 0.0;
    scale_ = 1.0;
    baseCaptured_ = false;
    Q_EMIT photoChanged();
}

void MediaViewerController::resetZoom()
{
    if (!isPhotoShown())
        return;
    // Cleared before the view is asked to reset, so its next usable report becomes the new base.
    // rotation_ is not touched here; it follows from that same report.
    baseCaptured_ = false;
    setScale(1.0);
    zoom_.reset();
}

void MediaViewerController::toggleFullscreen()
{
    isFullscreen_ = !isFullscreen_;
    Q_EMIT fullscreenChanged();
}

// ---- moving between records ----

void MediaViewerController::next()
{
    // No wrap-around. An empty list also ends in the message, since 0 < -1 is false.
    if (currentIndex_ < int(records_.size()) - 1) {
        setCurrentIndex(currentIndex_ + 1);
        Q_EMIT jumpRequested(currentIndex_);
        prepare(currentIndex_);
    } else {
        showError(translate(LanguageIntl::lastFile));
    }
}

void MediaViewerController::previous()
{
    if (currentIndex_ == 0 || records_.isEmpty()) {
        showError(translate(LanguageIntl::firstFile));
        return;
    }
    setCurrentIndex(currentIndex_ - 1);
    Q_EMIT jumpRequested(currentIndex_);
    prepare(currentIndex_);
}

void MediaViewerController::pageSettled(int index)
{
    // After next or previous the page view may settle on the index already set; returning here
    // keeps the video from being opened a second time. For a swipe no jumpRequested is needed, as
    // the view is already there.
    if (index == currentIndex_ || index < 0 || index >= records_.size())
        return;
    setCurrentIndex(index);
    prepare(index);
}

// ---- file actions ----

void MediaViewerController::deleteCurrent()
{
    startDetached(deleteCurrentTask());
}

QCoro::Task<> MediaViewerController::deleteCurrentTask()
{
    if (records_.isEmpty())
        co_return;
    QPointer<MediaViewerController> self(this);
    // The record asked about is the one shown now, whichever the viewer shows by the
    // time the answer comes.
    const AlbumModelPtr record = current();
    auto asking = showConfirmDialog(true, translate(LanguageIntl::confirmDelete),
                                    translate(LanguageIntl::confirmDeleteText), translate(LanguageIntl::cancel),
                                    translate(LanguageIntl::confirm));
    const bool confirmed = co_await asking;
    if (!self || !confirmed)
        co_return;

    // Copied into the coroutine, so the function object survives if the controller is destroyed
    // while the deletion runs.
    const MediaDeleter deleter = deleter_ ? deleter_ : albumDeleter();
    bool deleted = false;
    try {
        auto deleting = deleter({record});
        deleted = co_await deleting;
    } catch (...) {
        appLog(QStringLiteral("[MediaViewer] deleting %1 failed: %2")
                   .arg(record->path(), describeError(std::current_exception())),
               true);
    }
    // The list is left as it was: success closes the viewer instead of moving to a neighbour, and
    // failure leaves it open.
    if (self && deleted)
        self->close();
}

void MediaViewerController::revealCurrent()
{
    startDetached(revealCurrentTask());
}

QCoro::Task<> MediaViewerController::revealCurrentTask()
{
    MediaStore *mediaStore = store();
    if (records_.isEmpty() || !mediaStore)
        co_return;
    auto revealing = mediaStore->revealInFileManager(current()->path());
    const bool revealed = co_await revealing;
    // No member is used after the wait, so no QPointer is needed; a member added below this point
    // would need one.
    if (!revealed)
        showError(translate(LanguageIntl::fail));
}

void MediaViewerController::exportCurrent()
{
    MediaStore *mediaStore = store();
    if (records_.isEmpty() || !mediaStore)
        return;
    // The result is not awaited because the store reports the outcome itself.
    startDetached(mediaStore->exportToFolder({current()->path()}));
}

void MediaViewerController::close()
{
    // closing_ is never cleared, so a controller closes once, even if Escape is pressed while a
    // deletion is about to close it too.
    if (closing_)
        return;
    closing_ = true;
    // Done before leaving, because removing the route may end the controller's life; nothing after
    // that call touches a member.
    releaseVideo();
    if (closer_) {
        closer_();
    } else if (Navigator *navigator = Navigator::instance()) {
        navigator->removeRoute(kRoute);
    }
}

bool MediaViewerController::handleKey(int key)
{
    // True means the key is claimed, not that something happened: Up on a video is consumed though
    // zoomIn returns at once.
    switch (key) {
    case Qt::Key_Left:
        previous();
        return true;
    case Qt::Key_Right:
        next();
        return true;
    case Qt::Key_Up:
        zoomIn();
        return true;
    case Qt::Key_Down:
        zoomOut();
        return true;
    case Qt::Key_Space:
        togglePlay();
        return true;
    case Qt::Key_Escape:
        // In fullscreen the first Escape only leaves fullscreen; a second one closes the viewer.
        if (isFullscreen_)
            toggleFullscreen();
        else
            close();
        return true;
    case Qt::Key_Delete:
        deleteCurrent();
        return true;
    default:
        return false;
    }
}

} // namespace vidora
