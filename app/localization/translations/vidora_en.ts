<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="en">
<context>
    <name></name>
    <message id="LanguageIntl.cancel">
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message id="LanguageIntl.confirm">
        <source>Confirm</source>
        <translation>Confirm</translation>
    </message>
    <message id="LanguageIntl.camera">
        <source>Camera</source>
        <translation>Camera</translation>
    </message>
    <message id="LanguageIntl.setting">
        <source>Setting</source>
        <translation>Setting</translation>
    </message>
    <message id="LanguageIntl.album">
        <source>Album</source>
        <translation>Album</translation>
    </message>
    <message id="LanguageIntl.deviceNotConnected">
        <source>Device not connected</source>
        <translation>Device not connected</translation>
    </message>
    <message id="LanguageIntl.cameraName">
        <source>Camera Name</source>
        <translation>Camera Name</translation>
    </message>
    <message id="LanguageIntl.cameraSetting">
        <source>Camera Setting</source>
        <translation>Camera Setting</translation>
    </message>
    <message id="LanguageIntl.resolution">
        <source>Resolution</source>
        <translation>Resolution</translation>
    </message>
    <message id="LanguageIntl.preview">
        <source>Preview</source>
        <translation>Preview</translation>
    </message>
    <message id="LanguageIntl.videoSetting">
        <source>Video Setting</source>
        <translation>Video Setting</translation>
    </message>
    <message id="LanguageIntl.about">
        <source>About</source>
        <translation>About</translation>
    </message>
    <message id="LanguageIntl.copyright">
        <source>© 2026 Vidora. All rights reserved.</source>
        <extracomment>Rights notice of the about card.</extracomment>
        <translation>© 2026 Vidora. All rights reserved.</translation>
    </message>
    <message id="LanguageIntl.appName">
        <source>Vidora</source>
        <translation>Vidora</translation>
    </message>
    <message id="LanguageIntl.success">
        <source>Success</source>
        <translation>Success</translation>
    </message>
    <message id="LanguageIntl.deleteFileSuccess">
        <source>Delete file success</source>
        <translation>Delete file success</translation>
    </message>
    <message id="LanguageIntl.fail">
        <source>Fail</source>
        <translation>Fail</translation>
    </message>
    <message id="LanguageIntl.directoryNotExist">
        <source>Directory does not exist</source>
        <translation>Directory does not exist</translation>
    </message>
    <message id="LanguageIntl.openDirectoryFail">
        <source>Open directory failed</source>
        <translation>Open directory failed</translation>
    </message>
    <message id="LanguageIntl.noMediaFiles">
        <source>No media files in the directory</source>
        <translation>No media files in the directory</translation>
    </message>
    <message id="LanguageIntl.loadMediaFilesFail">
        <source>Load media files failed</source>
        <translation>Load media files failed</translation>
    </message>
    <message id="LanguageIntl.deleteMediaFilesFail">
        <source>Delete media files failed</source>
        <translation>Delete media files failed</translation>
    </message>
    <message id="LanguageIntl.deleteFileFail">
        <source>Delete file failed</source>
        <translation>Delete file failed</translation>
    </message>
    <message id="LanguageIntl.notSupportOpenDirectory">
        <source>Current platform does not support opening directory</source>
        <translation>Current platform does not support opening directory</translation>
    </message>
    <message id="LanguageIntl.prompt">
        <source>Prompt</source>
        <translation>Prompt</translation>
    </message>
    <message id="LanguageIntl.selectFile">
        <source>Select file</source>
        <translation>Select file</translation>
    </message>
    <message id="LanguageIntl.confirmDelete">
        <source>Confirm delete</source>
        <translation>Confirm delete</translation>
    </message>
    <message id="LanguageIntl.confirmDeleteText">
        <source>Are you sure you want to delete the selected files?
Deletion cannot be undone!</source>
        <extracomment>Two lines: the question, a line feed, then the warning.</extracomment>
        <translation>Are you sure you want to delete the selected files?
Deletion cannot be undone!</translation>
    </message>
    <message id="LanguageIntl.shareMediaFiles">
        <source>Share media files</source>
        <translation>Share media files</translation>
    </message>
    <message id="LanguageIntl.shareMediaFilesSuccess">
        <source>Share media files success</source>
        <translation>Share media files success</translation>
    </message>
    <message id="LanguageIntl.unknownError">
        <source>Unknown error</source>
        <translation>Unknown error</translation>
    </message>
    <message id="LanguageIntl.copySuccess">
        <source>Copy success</source>
        <translation>Copy success</translation>
    </message>
    <message id="LanguageIntl.photoLib">
        <source>Album</source>
        <translation>Album</translation>
    </message>
    <message id="LanguageIntl.countPhotos">
        <source> photo(s)</source>
        <extracomment>Appended to a number, as in "3 photo(s)". Keep the leading space where the language separates the number from the word.</extracomment>
        <translation> photo(s)</translation>
    </message>
    <message id="LanguageIntl.countVideos">
        <source> video(s)</source>
        <extracomment>Appended to a number, as in "2 video(s)". Keep the leading space where the language separates the number from the word.</extracomment>
        <translation> video(s)</translation>
    </message>
    <message id="LanguageIntl.selected">
        <source>Selected</source>
        <translation>Selected</translation>
    </message>
    <message id="LanguageIntl.refresh">
        <source>Refresh</source>
        <translation>Refresh</translation>
    </message>
    <message id="LanguageIntl.firstFile">
        <source>First file</source>
        <translation>First file</translation>
    </message>
    <message id="LanguageIntl.lastFile">
        <source>Last file</source>
        <translation>Last file</translation>
    </message>
    <message id="LanguageIntl.noMediaFilesInDirectory">
        <source>No media files in the directory</source>
        <translation>No media files in the directory</translation>
    </message>
    <message id="LanguageIntl.noDevice">
        <source>No device</source>
        <translation>No device</translation>
    </message>
    <message id="LanguageIntl.cameraAtUsbPort">
        <source>%1 (USB port %2)</source>
        <translation>%1 (USB port %2)</translation>
    </message>
    <message id="LanguageIntl.recordSuccessSaving">
        <source>Saving...</source>
        <translation>Saving...</translation>
    </message>
    <message id="LanguageIntl.pleaseInsertDevice">
        <source>Please insert the device first!</source>
        <translation>Please insert the device first!</translation>
    </message>
    <message id="LanguageIntl.recordingInProgress">
        <source>Recording in progress, please stop first!</source>
        <translation>Recording in progress, please stop first!</translation>
    </message>
    <message id="LanguageIntl.maxRecordingDurationReached">
        <source>Maximum recording duration reached, recording stopped automatically.</source>
        <translation>Maximum recording duration reached, recording stopped automatically.</translation>
    </message>
    <message id="LanguageIntl.deviceInitializing">
        <source>Device initializing...</source>
        <translation>Device initializing...</translation>
    </message>
    <message id="LanguageIntl.unsupportedDevice">
        <source>Unsupported device</source>
        <translation>Unsupported device</translation>
    </message>
    <message id="LanguageIntl.appVersion">
        <source>App Version</source>
        <translation>App Version</translation>
    </message>
    <message id="LanguageIntl.delayInProgress">
        <source>Delay photo in progress, cannot start recording</source>
        <translation>Delay photo in progress, cannot start recording</translation>
    </message>
    <message id="LanguageIntl.cameraInUse">
        <source>The camera is in use by another program</source>
        <translation>The camera is in use by another program</translation>
    </message>
    <message id="LanguageIntl.previewStartsWhenFree">
        <source>The preview starts as soon as it is free</source>
        <translation>The preview starts as soon as it is free</translation>
    </message>
    <message id="LanguageIntl.takePhoto">
        <source>Take photo</source>
        <extracomment>Screen-reader name of the photo button.</extracomment>
        <translation>Take photo</translation>
    </message>
    <message id="LanguageIntl.record">
        <source>Record</source>
        <extracomment>Screen-reader name of the record button while not recording.</extracomment>
        <translation>Record</translation>
    </message>
    <message id="LanguageIntl.stopRecording">
        <source>Stop recording</source>
        <extracomment>Screen-reader name of the record button while recording.</extracomment>
        <translation>Stop recording</translation>
    </message>
    <message id="LanguageIntl.photoDelayOff">
        <source>Photo delay: off</source>
        <extracomment>Screen-reader name of the delay button, no delay.</extracomment>
        <translation>Photo delay: off</translation>
    </message>
    <message id="LanguageIntl.photoDelaySeconds">
        <source>Photo delay: %1 s</source>
        <extracomment>Screen-reader name of the delay button; %1 is the delay in seconds.</extracomment>
        <translation>Photo delay: %1 s</translation>
    </message>
    <message id="LanguageIntl.zoomLevel">
        <source>Zoom %1</source>
        <extracomment>Screen-reader name of the zoom button; %1 is the zoom shown on it (1X, 2X, 3X).</extracomment>
        <translation>Zoom %1</translation>
    </message>
    <message id="LanguageIntl.back">
        <source>Back</source>
        <extracomment>Screen-reader name of the back buttons.</extracomment>
        <translation>Back</translation>
    </message>
    <message id="LanguageIntl.deleteItem">
        <source>Delete</source>
        <extracomment>Screen-reader name of the viewer's delete button.</extracomment>
        <translation>Delete</translation>
    </message>
    <message id="LanguageIntl.showInFileManager">
        <source>Show in file manager</source>
        <extracomment>Screen-reader name of the viewer's share button.</extracomment>
        <translation>Show in file manager</translation>
    </message>
    <message id="LanguageIntl.exportItems">
        <source>Export</source>
        <extracomment>Screen-reader name of the export buttons.</extracomment>
        <translation>Export</translation>
    </message>
    <message id="LanguageIntl.rotate">
        <source>Rotate</source>
        <extracomment>Screen-reader name of the viewer's rotate button.</extracomment>
        <translation>Rotate</translation>
    </message>
    <message id="LanguageIntl.zoomOut">
        <source>Zoom out</source>
        <extracomment>Screen-reader name of the viewer's zoom-out button.</extracomment>
        <translation>Zoom out</translation>
    </message>
    <message id="LanguageIntl.zoomIn">
        <source>Zoom in</source>
        <extracomment>Screen-reader name of the viewer's zoom-in button.</extracomment>
        <translation>Zoom in</translation>
    </message>
    <message id="LanguageIntl.actualSize">
        <source>Actual size</source>
        <extracomment>Screen-reader name of the viewer's 100 % button.</extracomment>
        <translation>Actual size</translation>
    </message>
    <message id="LanguageIntl.fullscreen">
        <source>Fullscreen</source>
        <extracomment>Screen-reader name of the viewer's fullscreen button.</extracomment>
        <translation>Fullscreen</translation>
    </message>
    <message id="LanguageIntl.exitFullscreen">
        <source>Exit fullscreen</source>
        <extracomment>Screen-reader name of the button that leaves fullscreen.</extracomment>
        <translation>Exit fullscreen</translation>
    </message>
    <message id="LanguageIntl.previous">
        <source>Previous</source>
        <extracomment>Screen-reader name of the viewer's previous-item button.</extracomment>
        <translation>Previous</translation>
    </message>
    <message id="LanguageIntl.next">
        <source>Next</source>
        <extracomment>Screen-reader name of the viewer's next-item button.</extracomment>
        <translation>Next</translation>
    </message>
    <message id="LanguageIntl.play">
        <source>Play</source>
        <extracomment>Screen-reader name of the video's play button.</extracomment>
        <translation>Play</translation>
    </message>
    <message id="LanguageIntl.pause">
        <source>Pause</source>
        <extracomment>Screen-reader name of the video's pause button.</extracomment>
        <translation>Pause</translation>
    </message>
    <message id="LanguageIntl.seek">
        <source>Seek</source>
        <extracomment>Screen-reader name of the video's position slider.</extracomment>
        <translation>Seek</translation>
    </message>
    <message id="LanguageIntl.photo">
        <source>Photo</source>
        <extracomment>Screen-reader description of a photo tile in the album.</extracomment>
        <translation>Photo</translation>
    </message>
    <message id="LanguageIntl.video">
        <source>Video</source>
        <extracomment>Screen-reader description of a video tile in the album.</extracomment>
        <translation>Video</translation>
    </message>
    <message id="LanguageIntl.noRoomToRecord">
        <source>Not enough space to record: %1 MB free in %2</source>
        <extracomment>A recording refused for want of disk space; %1 is the free space in MB, %2 the folder.</extracomment>
        <translation>Not enough space to record: %1 MB free in %2</translation>
    </message>
    <message id="LanguageIntl.mediaFolderNotWritable">
        <source>The media folder cannot be written: %1</source>
        <extracomment>A capture refused because the media folder (%1) cannot be written.</extracomment>
        <translation>The media folder cannot be written: %1</translation>
    </message>
    <message id="LanguageIntl.cameraGone">
        <source>The camera is no longer connected</source>
        <extracomment>A capture that failed because the camera went away.</extracomment>
        <translation>The camera is no longer connected</translation>
    </message>
    <message id="LanguageIntl.savedAtCameraSize">
        <source>Saved at the camera's size: ffmpeg was not found</source>
        <extracomment>A recording kept at the camera's frame size because ffmpeg, which scales and crops it, is missing.</extracomment>
        <translation>Saved at the camera's size: ffmpeg was not found</translation>
    </message>
    <message id="LanguageIntl.cameraControls">
        <source>Camera controls</source>
        <extracomment>The settings entry that opens the panel of the camera's picture controls.</extracomment>
        <translation>Camera controls</translation>
    </message>
    <message id="LanguageIntl.closeCameraControls">
        <source>Close camera controls</source>
        <extracomment>What screen readers call the button that closes the camera controls panel.</extracomment>
        <translation>Close camera controls</translation>
    </message>
    <message id="LanguageIntl.controlAutoExposure">
        <source>Automatic exposure</source>
        <extracomment>Switch: the camera sets the exposure itself.</extracomment>
        <translation>Automatic exposure</translation>
    </message>
    <message id="LanguageIntl.controlExposure">
        <source>Exposure</source>
        <extracomment>Slider: the exposure time set by hand.</extracomment>
        <translation>Exposure</translation>
    </message>
    <message id="LanguageIntl.controlAutoFocus">
        <source>Autofocus</source>
        <extracomment>Switch: the camera focuses by itself.</extracomment>
        <translation>Autofocus</translation>
    </message>
    <message id="LanguageIntl.controlFocus">
        <source>Focus</source>
        <extracomment>Slider: the focus distance set by hand.</extracomment>
        <translation>Focus</translation>
    </message>
    <message id="LanguageIntl.controlAutoWhiteBalance">
        <source>Automatic white balance</source>
        <extracomment>Switch: the camera sets the white balance itself.</extracomment>
        <translation>Automatic white balance</translation>
    </message>
    <message id="LanguageIntl.controlWhiteBalance">
        <source>White balance</source>
        <extracomment>Slider: the white balance as a colour temperature in kelvin.</extracomment>
        <translation>White balance</translation>
    </message>
    <message id="LanguageIntl.controlBrightness">
        <source>Brightness</source>
        <translation>Brightness</translation>
    </message>
    <message id="LanguageIntl.controlContrast">
        <source>Contrast</source>
        <translation>Contrast</translation>
    </message>
    <message id="LanguageIntl.controlSaturation">
        <source>Saturation</source>
        <translation>Saturation</translation>
    </message>
    <message id="LanguageIntl.controlSharpness">
        <source>Sharpness</source>
        <translation>Sharpness</translation>
    </message>
    <message id="LanguageIntl.controlGain">
        <source>Gain</source>
        <extracomment>The sensor's amplification.</extracomment>
        <translation>Gain</translation>
    </message>
    <message id="LanguageIntl.controlPowerLine">
        <source>Power-line frequency</source>
        <extracomment>The mains frequency the camera avoids flicker at.</extracomment>
        <translation>Power-line frequency</translation>
    </message>
    <message id="LanguageIntl.powerLineOff">
        <source>Off</source>
        <extracomment>Power-line frequency: no flicker filter.</extracomment>
        <translation>Off</translation>
    </message>
    <message id="LanguageIntl.powerLineHertz">
        <source>%1 Hz</source>
        <extracomment>Power-line frequency; %1: 50 or 60.</extracomment>
        <translation>%1 Hz</translation>
    </message>
    <message id="LanguageIntl.powerLineAuto">
        <source>Automatic</source>
        <extracomment>Power-line frequency chosen by the camera.</extracomment>
        <translation>Automatic</translation>
    </message>
    <message id="LanguageIntl.kelvinValue">
        <source>%1 K</source>
        <extracomment>A colour temperature; %1: the number of kelvin.</extracomment>
        <translation>%1 K</translation>
    </message>
    <message id="LanguageIntl.resetControls">
        <source>Reset to camera defaults</source>
        <translation>Reset to camera defaults</translation>
    </message>
    <message id="LanguageIntl.noCameraControls">
        <source>This camera has no controls to adjust</source>
        <translation>This camera has no controls to adjust</translation>
    </message>
    <message id="LanguageIntl.controlRefused">
        <source>The camera did not accept the %1 setting</source>
        <extracomment>%1: the control's name.</extracomment>
        <translation>The camera did not accept the %1 setting</translation>
    </message>
    <message id="AppToastIntl.cancel">
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message id="AppToastIntl.confirm">
        <source>Confirm</source>
        <translation>Confirm</translation>
    </message>
    <message id="AppToastIntl.sure">
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message id="AppToastIntl.loading">
        <source>Loading</source>
        <translation>Loading</translation>
    </message>
    <message id="AppToastIntl.success">
        <source>Success</source>
        <translation>Success</translation>
    </message>
    <message id="AppToastIntl.error">
        <source>Error</source>
        <translation>Error</translation>
    </message>
    <message id="AppToastIntl.warning">
        <source>Warning</source>
        <translation>Warning</translation>
    </message>
    <message id="AppToastIntl.info">
        <source>Info</source>
        <translation>Info</translation>
    </message>
    <message id="AppToastIntl.modify">
        <source>Modify</source>
        <translation>Modify</translation>
    </message>
    <message id="AppToastIntl.enter">
        <source>Enter</source>
        <translation>Enter</translation>
    </message>
</context>
</TS>
