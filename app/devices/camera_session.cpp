/*
 * Matches a plugged-in USB camera to a capture device, follows the connection state and frame size
 * of the open camera, and takes photos and recordings through it. A conversion stores its result
 * in two shared tables, the camera of each USB device and the set of claimed cameras, and a
 * release undoes both. Captures reach the camera through controller(), which prefers the owner's
 * streaming camera to one handed over. The long operations are coroutines, so the session can
 * change or be destroyed while they wait. Recordings are numbered, which decides whether the stop
 * or the camera's own report saves a file.
 */
#include "camera_session.h"

#include "capture/capture_files.h"
#include "capture/post_processing.h"
#include "capture/recording_files.h"
#include "core/app_zone.h"
#include "logging/app_log.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

#include <qcoro/qcorotimer.h>

#include <chrono>
#include <exception>

namespace vidora {

namespace {

// Five listings with four waits of one second between them, so a search that finds only built-in
// cameras waits about four seconds before it gives up.
constexpr int kListAttempts = 5;
constexpr int kListRetryMs = 1000;

// Turns a decimal number into upper-case hexadecimal without leading zeros, so "1133" becomes
// "46D"; text that is no decimal number comes back unchanged.
QString hexOrSame(const QString &part)
{
    bool ok = false;
    const qlonglong n = part.toLongLong(&ok, 10);
    return ok ? QString::number(n, 16).toUpper() : part;
}

// The USB location a capture-device identifier of the USB form carries
// ("0x<location><vendor: 4 digits><product: 4 digits>[/<node>]"), or none for another form.
std::optional<qulonglong> captureLocation(const QString &identifier)
{
    // The last eight digits before the end or the slash are vendor and product, and what precedes
    // them is the location: "0x14300000046d0825" gives 14300000. A shorter location works too,
    // because the two groups of four have a fixed length.
    static const QRegularExpression usbForm(
        QStringLiteral("^0[xX]([0-9A-Fa-f]{1,8})[0-9A-Fa-f]{4}[0-9A-Fa-f]{4}(?:/.*)?$"));
    const QRegularExpressionMatch m = usbForm.match(identifier);
    if (!m.hasMatch())
        return std::nullopt;
    return m.captured(1).toULongLong(nullptr, 16);
}

// Whether a capture device is the one at `location` (hexadecimal text): its identifier's
// location part when it has the USB form, else the text anywhere in the identifier.
bool isAtLocation(const QString &identifier, const QString &location)
{
    // Compared as numbers, so leading zeros and letter case make no difference.
    if (const std::optional<qulonglong> at = captureLocation(identifier))
        return *at == location.toULongLong(nullptr, 16);
    // Only the identifier is upper-cased here, so the caller must pass the location in upper case,
    // as convert() does.
    return identifier.toUpper().contains(location);
}

// Sorted because a QSet has no stable order; the same set then gives the same log text.
QString setText(const QSet<QString> &set)
{
    QStringList items(set.begin(), set.end());
    items.sort();
    return QLatin1Char('{') + items.join(QStringLiteral(", ")) + QLatin1Char('}');
}

} // namespace

QString textForm(DeviceStatus status)
{
    switch (status) {
    case DeviceStatus::disconnected: return QStringLiteral("DeviceStatus.disconnected");
    case DeviceStatus::connecting: return QStringLiteral("DeviceStatus.connecting");
    case DeviceStatus::connected: return QStringLiteral("DeviceStatus.connected");
    }
    // Reached only by a value outside the enumerators, which gives an empty string.
    return {};
}

// None means "keep", so this method cannot clear a device name once it is set: a USB device
// without a product name leaves the earlier name standing.
CameraState CameraState::copyWith(std::optional<QString> newDeviceId, std::optional<QString> newDeviceName,
                                  std::optional<DeviceStatus> newStatus) const
{
    CameraState s = *this;
    if (newDeviceId)
        s.deviceId = *newDeviceId;
    if (newDeviceName)
        s.deviceName = newDeviceName;
    if (newStatus)
        s.status = *newStatus;
    return s;
}

// A match anywhere in the name is enough, so "FaceTime HD Camera" counts as built in. The words
// must stay in lower case, since they are compared with the lower-cased name.
bool isBuiltInCameraName(const QString &name)
{
    static const QStringList words{
        QStringLiteral("facetime"), QStringLiteral("integrated"), QStringLiteral("built-in"),
        QStringLiteral("built in"), QStringLiteral("macbook"), QStringLiteral("iphone"), QStringLiteral("ipad"),
        QStringLiteral("continuity"), QStringLiteral("desk view"), QStringLiteral("内蔵"), QStringLiteral("内置"),
        QStringLiteral("내장"),
    };
    const QString lower = name.toLower();
    for (const QString &w : words) {
        if (lower.contains(w))
            return true;
    }
    return false;
}

CameraSession::CameraSession(QObject *parent)
    : QObject(parent)
    , sleeper_([](int ms) -> QCoro::Task<> { co_await QCoro::sleepFor(std::chrono::milliseconds(ms)); })
{
    followOwner();
}

CameraSession::~CameraSession() = default;

// The session lists devices and the owner opens them, so both are given the same component. With
// null, the session's own lookups go back to the installed one.
void CameraSession::setBackend(camera::CameraBackend *backend)
{
    backend_ = backend;
    owner_.setBackend(backend);
}

void CameraSession::followOwner()
{
    // The owner's preview camera is the session's camera: its loading and its first
    // frame set the connection state and the native size.
    connect(&owner_, &camera::CameraOwner::stateChanged, this, [this] {
        // Only Loading is taken over here. The step to connected comes with the first frame, and
        // the step to disconnected from releaseCamera() or a failed conversion.
        if (owner_.state() == camera::CameraOwner::State::Loading)
            setState(state_.copyWith(owner_.cameraId(), std::nullopt, DeviceStatus::connecting));
    });
    connect(&owner_, &camera::CameraOwner::streaming, this,
            [this](camera::CameraController *, QSize size) { cameraStreaming(owner_.cameraId(), size); });
}

// The handed-over camera is the fallback, used only while the owner is not streaming. Its pointer
// turns null when the caller destroys it, so callers must expect null and ask again for each
// operation rather than keep the result.
camera::CameraController *CameraSession::controller() const
{
    if (owner_.state() == camera::CameraOwner::State::Streaming && owner_.controller())
        return owner_.controller();
    return handedOver_;
}

// The common end of both ways to open a camera. State and native size are set before
// previewCameraReady goes out, so its listeners read the new values.
void CameraSession::cameraStreaming(const QString &cameraId, QSize size)
{
    setState(state_.copyWith(cameraId, std::nullopt, DeviceStatus::connected));
    // An empty size leaves the previous native size in place.
    if (size.width() > 0 && size.height() > 0) {
        setNativeSize(size.width(), size.height());
        appLog(QStringLiteral("[macOS] Camera native resolution: %1x%2").arg(size.width()).arg(size.height()));
    }
    if (controller())
        Q_EMIT previewCameraReady();
}

camera::CameraBackend *CameraSession::backend() const
{
    return backend_ ? backend_ : camera::CameraBackend::installed();
}

// Equal states are dropped, so repeated reports of the same step do not signal again.
void CameraSession::setState(const CameraState &state)
{
    if (state == state_)
        return;
    state_ = state;
    Q_EMIT stateChanged();
}

void CameraSession::setNativeSize(int width, int height)
{
    if (width == nativeWidth_ && height == nativeHeight_)
        return;
    // Both values are stored before the one signal, so a listener never sees a new width with an
    // old height.
    nativeWidth_ = width;
    nativeHeight_ = height;
    Q_EMIT nativeSizeChanged();
}

void CameraSession::bumpViewGeneration()
{
    ++viewGeneration_;
    Q_EMIT viewGenerationChanged();
}

// releaseCamera() uses the bump alone, because reopening there would bring back the camera it has
// just closed.
void CameraSession::raiseViewGeneration()
{
    bumpViewGeneration();
    owner_.reopen();
}

// Inserting replaces an earlier camera of the same device. `markUsed` is false when the camera is
// already claimed and is now shared.
void CameraSession::map(const QString &deviceId, const QString &cameraId, bool markUsed)
{
    cameraIdByUsbDevice_.insert(deviceId, cameraId);
    if (markUsed)
        usedCameraIds_.insert(cameraId);
}

// Takes the device by value, since convert() holds only a reference to it and suspends while
// listing; the copy lives in this coroutine until convert() ends. Exceptions end here as a log
// entry and none.
QCoro::Task<std::optional<QString>> CameraSession::convertToUvcCamera(UsbDevice device)
{
    try {
        co_return co_await convert(device);
    } catch (const std::exception &e) {
        appLog(QStringLiteral("Error converting USB device to UVC camera: ") + QString::fromUtf8(e.what()));
    } catch (...) {
        appLog(QStringLiteral("Error converting USB device to UVC camera: unknown error"));
    }
    appLog(QStringLiteral("Stack trace: "));
    co_return std::nullopt;
}

QCoro::Task<QList<camera::CaptureDeviceInfo>> CameraSession::listWithRetries()
{
    camera::CameraBackend *component = backend();
    // The exception is caught in convertToUvcCamera(), which answers none.
    if (!component)
        throw std::runtime_error("no camera component");
    QList<camera::CaptureDeviceInfo> cameras;
    for (int attempt = 1; attempt <= kListAttempts; ++attempt) {
        cameras = component->listVideoDevices();
        appLog(QStringLiteral("listDevices attempt %1 returned %2 cameras:").arg(attempt).arg(cameras.size()));
        bool external = false;
        for (const camera::CaptureDeviceInfo &c : cameras) {
            appLog(QStringLiteral("  camera: deviceId=%1, name=%2").arg(c.identifier, c.displayName));
            // One camera that is not built in ends the retries; whether it belongs to the wanted
            // USB device is decided later in convert().
            if (!isBuiltInCameraName(c.displayName))
                external = true;
        }
        if (external)
            break;
        if (attempt < kListAttempts)
            co_await sleeper_(kListRetryMs);
    }
    // After the last attempt the list is returned as it is, perhaps empty or with built-in cameras
    // only.
    co_return cameras;
}

// Tries the surest evidence first: location, then vendor and product, then name, then any free
// external camera. Each later step runs only when the earlier ones chose nothing, and each success
// records the mapping before it returns.
QCoro::Task<std::optional<QString>> CameraSession::convert(const UsbDevice &u)
{
    // 1. A mapping left from before is stale.
    if (cameraIdByUsbDevice_.contains(u.deviceId)) {
        appLog(QStringLiteral("macOS: Clearing stale mapping for USB device: ") + u.deviceId);
        // The camera is freed along with the mapping; left in the used set, it would be skipped by
        // the later steps when the same device is converted again.
        usedCameraIds_.remove(cameraIdByUsbDevice_.take(u.deviceId));
    }
    setState(state_.copyWith(std::nullopt, u.productName, DeviceStatus::connecting));

    const QList<camera::CaptureDeviceInfo> cameras = co_await listWithRetries();
    // The modes of every listed capture device, for the sizes a camera can be offered.
    for (const camera::CaptureDeviceInfo &c : cameras) {
        QList<QSize> sizes;
        for (const camera::CameraMode &mode : c.modes)
            sizes.append(mode.size());
        // Replaces the sizes from an earlier listing; entries of cameras no longer listed stay.
        modeSizes_.insert(c.identifier, sizes);
    }

    // The identifier starts with vendor and product in decimal, joined by hyphens: "1133-2085"
    // gives 46D and 825, the form in which capture identifiers carry them. With fewer than two
    // parts there is nothing to match by.
    const QStringList parts = u.deviceId.split(QLatin1Char('-'));
    if (parts.size() < 2) {
        setState(state_.copyWith(std::nullopt, u.productName, DeviceStatus::disconnected));
        co_return std::nullopt;
    }
    const QString vendor = hexOrSame(parts[0]);
    const QString product = hexOrSame(parts[1]);
    // Where the device is plugged in: the plug-in reports it beside the identifier. The
    // identifier's third part is the location only for a device without serial number
    // (it is the serial otherwise, numeric or not, and no location).
    std::optional<QString> location;
    if (u.locationId && *u.locationId > 0) {
        // For example 338690048 becomes "14300000", which matches the capture identifier
        // "0x14300000046d0825".
        location = QString::number(*u.locationId, 16).toUpper();
    } else if (parts.size() >= 3 && !u.serialNumber) {
        bool ok = false;
        const qlonglong n = parts[2].toLongLong(&ok, 10);
        if (ok)
            location = QString::number(n, 16).toUpper();
    }
    appLog(QStringLiteral("Matching: pid=%1, vid=%2, locationId=%3, usedCameraIds=%4")
               .arg(product, vendor, location.value_or(QStringLiteral("null")), setText(usedCameraIds_)));

    std::optional<QString> chosen;
    // 2. By location.
    if (location) {
        for (const camera::CaptureDeviceInfo &c : cameras) {
            // Used cameras are not skipped in this step: the place on the bus identifies the
            // camera, so a second USB identifier at the same place may share it.
            if (isBuiltInCameraName(c.displayName) || !isAtLocation(c.identifier, *location))
                continue;
            QString note;
            // The mapping was cleared at the start, so it can exist here only if another
            // conversion of the same device made it while this one waited for the listing.
            if (cameraIdByUsbDevice_.value(u.deviceId) == c.identifier) {
                note = QStringLiteral("Re-using locationId mapping: ");
            } else if (usedCameraIds_.contains(c.identifier)) {
                map(u.deviceId, c.identifier, false);
                note = QStringLiteral("Sharing cameraId by locationId: ");
            } else {
                map(u.deviceId, c.identifier, true);
                note = QStringLiteral("Matched by locationId: ");
            }
            appLog(note + u.deviceId + QStringLiteral(" -> ") + c.identifier);
            chosen = c.identifier;
            break;
        }
    }
    // 3. By vendor and product number.
    if (!chosen) {
        for (const camera::CaptureDeviceInfo &c : cameras) {
            const QString id = c.identifier.toUpper();
            // Skipping used cameras lets two cameras of the same model get different capture
            // devices. Both numbers must occur somewhere in the upper-cased identifier.
            if (isBuiltInCameraName(c.displayName) || usedCameraIds_.contains(c.identifier) || !id.contains(vendor) ||
                !id.contains(product))
                continue;
            map(u.deviceId, c.identifier, true);
            appLog(QStringLiteral("Mapped USB device %1 to camera %2").arg(u.deviceId, c.identifier));
            chosen = c.identifier;
            break;
        }
    }
    // 4. By name.
    if (!chosen && u.productName) {
        for (const camera::CaptureDeviceInfo &c : cameras) {
            // The whole name must be equal apart from case. Built-in names are not excluded here,
            // unlike in the other steps.
            if (usedCameraIds_.contains(c.identifier) || c.displayName.toLower() != u.productName->toLower())
                continue;
            map(u.deviceId, c.identifier, true);
            appLog(QStringLiteral("Mapped USB device %1 to camera %2 by name").arg(u.deviceId, c.identifier));
            // This branch returns early, so it sets the connected state itself.
            setState(state_.copyWith(std::nullopt, u.productName, DeviceStatus::connected));
            co_return c.identifier;
        }
    }
    // 5. The first free camera that is not built in.
    if (!chosen) {
        QList<camera::CaptureDeviceInfo> filtered;
        for (const camera::CaptureDeviceInfo &c : cameras) {
            if (!isBuiltInCameraName(c.displayName) && !usedCameraIds_.contains(c.identifier))
                filtered << c;
        }
        appLog(QStringLiteral("Fallback: filteredCameras=%1, allCameras=%2").arg(filtered.size()).arg(cameras.size()));
        for (const camera::CaptureDeviceInfo &c : filtered)
            appLog(QStringLiteral("  filtered: %1 / %2").arg(c.identifier, c.displayName));
        // The one place where a search that ran through all steps fails; the device name stays in
        // the state.
        if (filtered.isEmpty()) {
            setState(state_.copyWith(std::nullopt, std::nullopt, DeviceStatus::disconnected));
            co_return std::nullopt;
        }
        map(u.deviceId, filtered.first().identifier, true);
        appLog(QStringLiteral("Fallback: mapped %1 to %2").arg(u.deviceId, filtered.first().identifier));
        chosen = filtered.first().identifier;
    }
    // Connected means here that a capture device was found; this function opens no camera.
    setState(state_.copyWith(std::nullopt, u.productName, DeviceStatus::connected));
    co_return chosen;
}

// Closes a handed-over camera first, then the owner's, and only then drops the mapping and reports
// disconnected. After each wait the session may be gone, so `self` is checked before a member is
// touched.
QCoro::Task<bool> CameraSession::releaseCamera(QString deviceId)
{
    const QPointer<CameraSession> self(this);
    if (QPointer<camera::CameraController> closing = handedOver_) {
        // Cleared before the wait, so controller() does not hand out a camera that is being
        // destroyed.
        handedOver_ = nullptr;
        // The camera is forgotten whatever destroying it answered.
        try {
            co_await closing->destroy();
        } catch (const std::exception &e) {
            appLog(QStringLiteral("[CameraSession] destroying the camera failed: ") + QString::fromUtf8(e.what()));
        } catch (...) {
            appLog(QStringLiteral("[CameraSession] destroying the camera failed"));
        }
        if (!self)
            co_return true;
    }
    // The owner's camera is closed (its device let go) before this ends, and stays
    // closed until a preview asks for a camera again.
    QCoro::Task<> releasing = owner_.release();
    co_await std::move(releasing);
    if (!self)
        co_return true;
    // A camera may have been handed over during the waits, so the pointer is cleared again.
    handedOver_ = nullptr;
    bumpViewGeneration();
    if (cameraIdByUsbDevice_.contains(deviceId))
        usedCameraIds_.remove(cameraIdByUsbDevice_.take(deviceId));
    setState(state_.copyWith(std::nullopt, std::nullopt, DeviceStatus::disconnected));
    co_return true;
}

QCoro::Task<std::optional<QString>> CameraSession::takePicture(QString path, int width, int height)
{
    const QPointer<camera::CameraController> camera = controller();
    if (!camera)
        co_return std::nullopt;
    camera::PictureResult picture;
    try {
        picture = co_await camera->takePicture();
    } catch (const std::exception &e) {
        // An exception becomes an error text, so a thrown failure and a reported one take the same
        // path below.
        picture.error = QString::fromUtf8(e.what());
    }
    if (!picture.ok()) {
        appLog(QStringLiteral("Error taking picture: ") +
               (picture.error.isEmpty() ? QStringLiteral("Invalid result") : picture.error));
        co_return std::nullopt;
    }
    // Named, not built inside the co_await: gcc 12 destroys temporaries of a co_await
    // expression twice.
    capture::CapturedFile captured{QString(), std::move(picture.tiff)};
    QCoro::Task<std::optional<QString>> saving =
        capture::saveCapturedFile(std::move(captured), std::move(path), true, width, height);
    const std::optional<QString> file = co_await std::move(saving);
    if (file)
        appLog(QStringLiteral("Picture taken successfully: ") + *file);
    co_return file;
}

QString CameraSession::stagingPath() const
{
    return stagingPath_.isEmpty() ? camera::stagingRecordingPath() : stagingPath_;
}

// Without an open camera the answer is false and the previous target path stays. Otherwise the
// path and a new number are set before the camera starts, because its end report refers to them.
QCoro::Task<bool> CameraSession::startRecording(QString path, int width, int height, RecordingCallback onError,
                                                RecordingCallback onSaved, std::optional<RecordResolution> record)
{
    recordingWidth = width;
    recordingHeight = height;
    const QPointer<camera::CameraController> camera = controller();
    if (!camera)
        co_return false;
    recordingPath = path;
    // A failed start uses up its number too; numbers only have to differ.
    const quint64 number = ++recordingNumber_;
    const QPointer<CameraSession> self(this);
    // The camera reports the end of every recording here, also one that ends without a
    // stop (the camera failed or was closed, the disk is full): then what it wrote is
    // kept under the target name. A stop of this recording saves the file itself.
    camera::RecordingFinished finished = [self, number, path, onError, onSaved](const camera::RecordingResult &result) {
        if (!self)
            return;
        if (self->stoppingRecording_ == number) {
            // The stop saves the file itself; an error is still reported.
            if (!result.file) {
                const QString reason = result.error && !result.error->message.isEmpty() ? result.error->message
                                                                                        : QStringLiteral("Unknown error");
                appLog(QStringLiteral("Video recording error: ") + reason);
                if (onError)
                    onError(reason);
            }
            return;
        }
        // Set before the file is moved, so keepStagedRecording() leaves this recording alone while
        // the move is still running.
        self->interruptedRecording_ = number;
        // Runs on by itself after the callback returns, so it takes its arguments by value;
        // `result` is only a reference here.
        startDetached(self->keepInterruptedRecording(result, path, onError, onSaved));
    };
    try {
        camera::RecordingOptions options;
        recordedAt_.reset();
        if (record) {
            const camera::CameraMode mode = camera->mode();
            const capture::FinishedPicture picture = capture::finishedPicture(QSize(mode.width, mode.height), *record);
            // With an empty picture size the options stay at their defaults, and recordedAt_ stays
            // none.
            if (!picture.size.isEmpty()) {
                options.frame = camera::RecordingFrame{picture.crop, picture.size};
                recordedAt_ = record;
            }
        }
        QCoro::Task<camera::StartRecordingResult> starting = camera->startRecording(options, std::move(finished));
        // Nothing after this wait uses a member of the session, so `self` is not checked.
        const camera::StartRecordingResult answer = co_await std::move(starting);
        if (answer.started) {
            appLog(QStringLiteral("Started recording: ") + path);
            co_return true;
        }
        // A refusal without a text ends quietly with false. One with a text goes through the
        // handler below, which logs it and calls `onError`.
        if (answer.error.isEmpty())
            co_return false;
        throw std::runtime_error(answer.error.toStdString());
    } catch (const std::exception &e) {
        const QString text = QString::fromUtf8(e.what());
        appLog(QStringLiteral("Error starting recording: ") + text);
        if (onError)
            onError(text);
    }
    co_return false;
}

// Saves what a recording without a stop left behind. Callbacks come first and the signal last, and
// the signal is sent even when nothing was saved. The file is still moved if the session is
// destroyed meanwhile; only the signal is then left out.
QCoro::Task<> CameraSession::keepInterruptedRecording(camera::RecordingResult result, QString target,
                                                      RecordingCallback onError, RecordingCallback onSaved)
{
    const QPointer<CameraSession> self(this);
    QString reason;
    QString source;
    if (result.file) {
        source = result.file->path;
    } else {
        reason = result.error && !result.error->message.isEmpty() ? result.error->message : QStringLiteral("Unknown error");
        appLog(QStringLiteral("Video recording error: ") + reason);
        if (onError)
            onError(reason);
        // The staging file holds what was recorded up to the failure.
        if (result.error && QFileInfo(result.error->details).isFile())
            source = result.error->details;
    }
    std::optional<QString> saved;
    // An empty or missing file is not moved, so `saved` stays none.
    if (!source.isEmpty() && QFileInfo(source).size() > 0) {
        QCoro::Task<std::optional<QString>> moving = capture::moveCapturedVideo(source, target);
        saved = co_await std::move(moving);
    }
    if (saved) {
        appLog(QStringLiteral("Video recording finished: ") + *saved);
        if (onSaved)
            onSaved(*saved);
    } else if (result.file) {
        appLog(QStringLiteral("Failed to save recorded video"));
        if (onError)
            onError(QStringLiteral("Failed to save recorded video"));
    }
    // A file means the camera was closed. Without one, the code "cameraError" means the camera
    // failed, and anything else, also a missing error, counts as a write failure.
    const RecordingEnd end = result.file                                                        ? RecordingEnd::cameraClosed
                             : result.error && result.error->code == QLatin1String("cameraError") ? RecordingEnd::cameraFailed
                                                                                                 : RecordingEnd::writeFailed;
    if (self)
        Q_EMIT self->recordingInterrupted(reason, saved.value_or(QString()), end);
}

// Marks the recording as being stopped, waits for the camera's result, then moves the file or
// writes the bytes to the target. None tells the caller that nothing was saved.
QCoro::Task<std::optional<QString>> CameraSession::stopRecording()
{
    const QPointer<camera::CameraController> camera = controller();
    if (!camera)
        co_return std::nullopt;
    const QPointer<CameraSession> self(this);
    const quint64 number = recordingNumber_;
    // Target and size are copied before the wait, since a new startRecording() would overwrite the
    // members.
    const QString destination =
        recordingPath.value_or(QDir::tempPath() + QStringLiteral("/video_") +
                               QString::number(QDateTime::currentMSecsSinceEpoch()) + QStringLiteral(".mp4"));
    const int width = recordingWidth;
    const int height = recordingHeight;
    // Must come before the camera is asked to stop: the end report checks this number, and without
    // it would save the same file as an interruption.
    stoppingRecording_ = number;
    const auto endStop = [&self, number] {
        // Clears only its own mark, so a later stop of another recording keeps its mark.
        if (self && self->stoppingRecording_ == number)
            self->stoppingRecording_.reset();
    };
    try {
        QCoro::Task<camera::RecordingResult> stopping = camera->stopRecording();
        const camera::RecordingResult result = co_await std::move(stopping);
        endStop();
        if (!result.file || (result.file->path.isEmpty() && result.file->bytes.isEmpty()))
            co_return std::nullopt;
        std::optional<QString> saved;
        // A file on disk is preferred; the bytes are used only when the result names no path.
        if (!result.file->path.isEmpty()) {
            QCoro::Task<std::optional<QString>> moving = capture::moveCapturedVideo(result.file->path, destination);
            saved = co_await std::move(moving);
        } else {
            capture::CapturedFile bytes{QString(), result.file->bytes};
            QCoro::Task<std::optional<QString>> saving =
                capture::saveCapturedFile(std::move(bytes), destination, false, width, height);
            saved = co_await std::move(saving);
        }
        if (saved)
            appLog(QStringLiteral("Stopped recording: ") + *saved);
        co_return saved;
    } catch (const std::exception &e) {
        endStop();
        appLog(QStringLiteral("Error stopping recording: ") + QString::fromUtf8(e.what()));
        appLog(QStringLiteral("Stack trace: "));
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> CameraSession::keepStagedRecording()
{
    const QString staging = stagingPath();
    // A missing file has size 0 and is refused like an empty one. The number comparison refuses a
    // recording whose interruption was already handled.
    if (!recordingPath || interruptedRecording_ == recordingNumber_ || QFileInfo(staging).size() <= 0)
        co_return std::nullopt;
    QCoro::Task<std::optional<QString>> moving = capture::moveCapturedVideo(staging, *recordingPath);
    const std::optional<QString> kept = co_await std::move(moving);
    if (kept)
        appLog(QStringLiteral("[stopRecording] the stop gave no file; kept the recording from output.mp4: ") + *kept);
    co_return kept;
}

void CameraSession::forgetMapping(const QString &deviceId, const QString &cameraId)
{
    const auto mapped = cameraIdByUsbDevice_.constFind(deviceId);
    // A device mapped to another camera by now is left alone, so a late call cannot undo a newer
    // mapping.
    if (mapped == cameraIdByUsbDevice_.constEnd() || *mapped != cameraId)
        return;
    cameraIdByUsbDevice_.erase(mapped);
    const auto values = cameraIdByUsbDevice_.values();
    // Checked after the erase, so the device's own entry does not count. If devices A and B share
    // a camera, forgetting A keeps it used and forgetting B frees it.
    if (!values.contains(cameraId))
        usedCameraIds_.remove(cameraId);
    appLog(QStringLiteral("Released mapping: %1 -> %2").arg(deviceId, cameraId));
}

bool CameraSession::setZoom(double factor)
{
    camera::CameraController *camera = controller();
    return camera && camera->setZoom(factor);
}

// Resolution and preset are compared separately, so a new resolution that leads to the same preset
// does not make the previews ask for the camera again.
void CameraSession::setCameraResolution(CameraResolution resolution)
{
    if (cameraResolution_ != resolution) {
        cameraResolution_ = resolution;
        Q_EMIT cameraResolutionChanged();
    }
    const camera::PictureResolution preset = pictureResolutionFor(resolution);
    if (pictureResolution_ != preset) {
        pictureResolution_ = preset;
        // The previews ask for the camera at the new preset (they follow this property),
        // the owner opens it again so, and the frame size it then reports becomes the
        // native size.
        Q_EMIT pictureResolutionChanged();
    }
    // The nominal size holds until a camera reports its frame size. For max it is 0 x 0, so the
    // last known size stays.
    const QSize size = cameraResolutionSize(resolution);
    if (size.width() > 0 && size.height() > 0)
        setNativeSize(size.width(), size.height());
}

// Every bump of the generation gives the same camera a new key: "camera_preview_X_2" becomes
// "camera_preview_X_3".
QString CameraSession::previewKey(const QString &cameraId) const
{
    return QStringLiteral("camera_preview_%1_%2").arg(cameraId).arg(viewGeneration_);
}

void CameraSession::previewLoading(const QString &cameraId)
{
    setState(state_.copyWith(cameraId, std::nullopt, DeviceStatus::connecting));
}

void CameraSession::previewInitialised(const QString &cameraId, QObject *controller, QSize size)
{
    // Must be set before cameraStreaming(), which announces the camera only when controller()
    // finds one. An object of another type becomes null here, yet the state still turns to
    // connected.
    handedOver_ = qobject_cast<camera::CameraController *>(controller);
    cameraStreaming(cameraId, size);
}

} // namespace vidora
