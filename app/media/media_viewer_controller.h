#pragma once

#include "album_model.h"
#include "video_player.h"

#include <QList>
#include <QObject>
#include <QPointF>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <qcoro/qcorotask.h>

#include <functional>

namespace vidora {

class MediaStore;

// Deletes records for the viewer; true when every file was deleted. The album's
// deletion (which also updates its list and the latest capture) is the default.
using MediaDeleter = std::function<QCoro::Task<bool>(QList<AlbumModelPtr>)>;
MediaDeleter albumDeleter();

// The link between the viewer and the zoomable image view of the current photo. The
// controller asks for a scale, a rotation or a reset; the view applies them and
// reports every change of its own state (also the user's wheel, pinch and drag), and
// after a reset reports its fitted scale again once it has laid out.
class ZoomController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(double viewScale READ viewScale NOTIFY stateReported)
    Q_PROPERTY(bool hasScale READ hasScale NOTIFY stateReported)
    Q_PROPERTY(double rotation READ rotation NOTIFY stateReported)
public:
    using QObject::QObject;

    double viewScale() const { return viewScale_; }
    bool hasScale() const { return hasScale_; }
    double rotation() const { return rotation_; }
    QPointF position() const { return position_; }

    // The controller's requests; the view follows them.
    void setScale(double viewScale);
    void setRotation(double radians);
    void reset();

    // The view's report of its state; `hasScale` is false until it has laid out.
    Q_INVOKABLE void report(bool hasScale, double viewScale, double rotation, QPointF position = {});

Q_SIGNALS:
    void scaleRequested(double viewScale);
    void rotationRequested(double radians);
    void resetRequested();
    void stateReported();

private:
    double viewScale_ = 1.0;
    bool hasScale_ = false;
    double rotation_ = 0.0;
    QPointF position_;
};

// The media viewer's state: a fixed list of records, the shown one, the photo's zoom
// and rotation, the current video's player, fullscreen, moving between records and the
// file actions on the shown record. It lives and dies with its page.
class MediaViewerController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString tag READ tag CONSTANT)
    Q_PROPERTY(int count READ count NOTIFY recordsChanged)
    Q_PROPERTY(int currentIndex READ currentIndex NOTIFY currentIndexChanged)
    Q_PROPERTY(bool currentIsVideo READ currentIsVideo NOTIFY currentIndexChanged)
    Q_PROPERTY(double rotation READ rotation NOTIFY photoChanged)
    Q_PROPERTY(double scale READ scale NOTIFY photoChanged)
    Q_PROPERTY(int scalePercent READ scalePercent NOTIFY photoChanged)
    Q_PROPERTY(bool canZoomIn READ canZoomIn NOTIFY photoChanged)
    Q_PROPERTY(bool canZoomOut READ canZoomOut NOTIFY photoChanged)
    Q_PROPERTY(bool isVideoReady READ isVideoReady NOTIFY videoChanged)
    Q_PROPERTY(bool isFullscreen READ isFullscreen NOTIFY fullscreenChanged)
    Q_PROPERTY(vidora::VideoPlayer *player READ player NOTIFY videoChanged)
    Q_PROPERTY(vidora::ZoomController *zoom READ zoom CONSTANT)
public:
    static constexpr double kMinScale = 0.5;
    static constexpr double kMaxScale = 4.0;
    static constexpr double kZoomStep = 1.2;
    static constexpr double kQuarterTurn = 1.5707963267948966;
    static const QString kRoute; // "/viewer"

    explicit MediaViewerController(QObject *parent = nullptr);
    ~MediaViewerController() override;

    // Collaborators; the application's by default. Tests hand in their own.
    void setPlayerFactory(VideoPlayerFactory factory) { playerFactory_ = std::move(factory); }
    void setDeleter(MediaDeleter deleter) { deleter_ = std::move(deleter); }
    void setMediaStore(MediaStore *store) { store_ = store; }
    // Leaves the viewer; by default the viewer's route is removed from the navigator.
    void setCloser(std::function<void()> closer) { closer_ = std::move(closer); }

    // The route arguments {"records": QList<AlbumModelPtr>, "index": int}: the records
    // are copied once and never change afterwards; the record at the index is prepared.
    Q_INVOKABLE void start(const QVariantMap &arguments);
    void start(QList<AlbumModelPtr> records, int index);

    QString tag() const { return tag_; }
    int count() const { return int(records_.size()); }
    int currentIndex() const { return currentIndex_; }
    // The shown record (the index clamped to the list); throws std::logic_error
    // ("Media list is empty") when there is none.
    AlbumModelPtr current() const;
    bool currentIsVideo() const;
    Q_INVOKABLE QString pathAt(int index) const;
    Q_INVOKABLE bool isVideoAt(int index) const;
    Q_INVOKABLE QUrl urlAt(int index) const;

    double rotation() const { return rotation_; }
    double scale() const { return scale_; }
    int scalePercent() const;
    bool canZoomIn() const { return scale_ < kMaxScale; }
    bool canZoomOut() const { return scale_ > kMinScale; }
    double baseScale() const { return baseScale_; }
    bool baseCaptured() const { return baseCaptured_; }
    bool isVideoReady() const { return isVideoReady_; }
    bool isFullscreen() const { return isFullscreen_; }
    VideoPlayer *player() const { return player_.get(); }
    ZoomController *zoom() { return &zoom_; }

    // Makes the record at `index` ready: a video is opened and started, a photo view reset.
    Q_INVOKABLE void prepare(int index);
    QCoro::Task<> openVideo(QString path);
    Q_INVOKABLE void releaseVideo();
    Q_INVOKABLE void togglePlay();
    Q_INVOKABLE void seekTo(qint64 positionMs);

    Q_INVOKABLE void zoomIn();
    Q_INVOKABLE void zoomOut();
    Q_INVOKABLE void rotate();
    Q_INVOKABLE void resetPhoto();
    Q_INVOKABLE void resetZoom();
    Q_INVOKABLE void toggleFullscreen();

    Q_INVOKABLE void next();
    Q_INVOKABLE void previous();
    // The page view settled on `index` (a swipe); nothing when it is already shown.
    Q_INVOKABLE void pageSettled(int index);

    Q_INVOKABLE void deleteCurrent();
    QCoro::Task<> deleteCurrentTask();
    Q_INVOKABLE void revealCurrent();
    QCoro::Task<> revealCurrentTask();
    Q_INVOKABLE void exportCurrent();
    Q_INVOKABLE void close();

    // A key-down event while the page has the focus; true when the key belongs to the viewer.
    Q_INVOKABLE bool handleKey(int key);

Q_SIGNALS:
    void recordsChanged();
    void currentIndexChanged();
    void photoChanged();
    void videoChanged();
    void fullscreenChanged();
    // The page view jumps to `index` without animation.
    void jumpRequested(int index);

private:
    void setCurrentIndex(int index);
    void setScale(double scale);
    void setVideoReady(bool ready);
    void onZoomReport();
    void watchCompletion(bool on);
    void onPlayerState();
    bool isPhotoShown() const;
    MediaStore *store() const;

    QString tag_;
    QList<AlbumModelPtr> records_;
    int currentIndex_ = 0;
    ZoomController zoom_;
    double rotation_ = 0.0;
    double scale_ = 1.0;
    double baseScale_ = 1.0;
    bool baseCaptured_ = false;
    bool isVideoReady_ = false;
    bool isFullscreen_ = false;
    bool completionHandled_ = false;
    bool closing_ = false;
    VideoPlayerPtr player_;
    QMetaObject::Connection completionWatch_;

    VideoPlayerFactory playerFactory_;
    MediaDeleter deleter_;
    MediaStore *store_ = nullptr;
    std::function<void()> closer_;
};

} // namespace vidora
