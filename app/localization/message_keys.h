#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

namespace vidora {

namespace intl {
Q_NAMESPACE

// The message keys of the catalogue. A key's text form is the enum name, ".", and the
// value name ("LanguageIntl.cancel"); that is the id of the message in the translation
// files and what code and QML pass to the lookup.
enum class LanguageIntl {
    cancel,
    confirm,
    camera,
    setting,
    album,
    deviceNotConnected,
    cameraName,
    cameraSetting,
    resolution,
    preview,
    videoSetting,
    about,
    copyright,
    appName,
    success,
    deleteFileSuccess,
    fail,
    directoryNotExist,
    openDirectoryFail,
    noMediaFiles,
    loadMediaFilesFail,
    deleteMediaFilesFail,
    deleteFileFail,
    notSupportOpenDirectory,
    prompt,
    selectFile,
    confirmDelete,
    confirmDeleteText,
    shareMediaFiles,
    shareMediaFilesSuccess,
    unknownError,
    copySuccess,
    photoLib,
    countPhotos,
    countVideos,
    selected,
    refresh,
    firstFile,
    lastFile,
    noMediaFilesInDirectory,
    noDevice,
    // A camera's name with the port it is plugged into: "%1 (USB port %2)".
    cameraAtUsbPort,
    recordSuccessSaving,
    pleaseInsertDevice,
    recordingInProgress,
    maxRecordingDurationReached,
    deviceInitializing,
    unsupportedDevice,
    appVersion,
    delayInProgress,
    cameraInUse,
    previewStartsWhenFree,
    // What screen readers call the controls that show only a picture.
    takePhoto,
    record,
    stopRecording,
    photoDelayOff,
    photoDelaySeconds, // %1: the delay in seconds
    zoomLevel,         // %1: the zoom as the button shows it ("2X")
    back,
    deleteItem,
    showInFileManager,
    exportItems,
    rotate,
    zoomOut,
    zoomIn,
    actualSize,
    fullscreen,
    exitFullscreen,
    previous,
    next,
    play,
    pause,
    seek,
    photo,
    video,
    // Why a capture failed, where it is known.
    noRoomToRecord,         // %1: MB free, %2: the folder
    mediaFolderNotWritable, // %1: the folder
    cameraGone,
    savedAtCameraSize,
    // The camera controls panel.
    cameraControls,
    closeCameraControls,
    controlAutoExposure,
    controlExposure,
    controlAutoFocus,
    controlFocus,
    controlAutoWhiteBalance,
    controlWhiteBalance,
    controlBrightness,
    controlContrast,
    controlSaturation,
    controlSharpness,
    controlGain,
    controlPowerLine,
    powerLineOff,
    powerLineHertz,
    powerLineAuto,
    kelvinValue,
    resetControls,
    noCameraControls,
    controlRefused,
};
Q_ENUM_NS(LanguageIntl)

// The texts of the toast and dialog layer.
enum class AppToastIntl {
    cancel,
    confirm,
    sure,
    loading,
    success,
    error,
    warning,
    info,
    modify,
    enter,
};
Q_ENUM_NS(AppToastIntl)

} // namespace intl

using intl::AppToastIntl;
using intl::LanguageIntl;

// The text form of a key: "LanguageIntl.cancel", "AppToastIntl.sure".
QString messageKey(LanguageIntl value);
QString messageKey(AppToastIntl value);

// Every key of the catalogue: the LanguageIntl keys, then the AppToastIntl keys, each
// in enum order.
QStringList allMessageKeys();

} // namespace vidora
