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
