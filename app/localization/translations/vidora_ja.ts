<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja" sourcelanguage="en">
<context>
    <name></name>
    <message id="LanguageIntl.cancel">
        <source>Cancel</source>
        <translation>キャンセル</translation>
    </message>
    <message id="LanguageIntl.confirm">
        <source>Confirm</source>
        <translation>かくてい</translation>
    </message>
    <message id="LanguageIntl.camera">
        <source>Camera</source>
        <translation>カメラ</translation>
    </message>
    <message id="LanguageIntl.setting">
        <source>Setting</source>
        <translation>設定</translation>
    </message>
    <message id="LanguageIntl.album">
        <source>Album</source>
        <translation>アルバム</translation>
    </message>
    <message id="LanguageIntl.deviceNotConnected">
        <source>Device not connected</source>
        <translation>デバイスが接続されていません</translation>
    </message>
    <message id="LanguageIntl.cameraName">
        <source>Camera Name</source>
        <translation>カメラ名</translation>
    </message>
    <message id="LanguageIntl.cameraSetting">
        <source>Camera Setting</source>
        <translation>カメラ設定</translation>
    </message>
    <message id="LanguageIntl.resolution">
        <source>Resolution</source>
        <translation>解像度</translation>
    </message>
    <message id="LanguageIntl.preview">
        <source>Preview</source>
        <translation>プレビュー</translation>
    </message>
    <message id="LanguageIntl.videoSetting">
        <source>Video Setting</source>
        <translation>ビデオ設定</translation>
    </message>
    <message id="LanguageIntl.about">
        <source>About</source>
        <translation>約</translation>
    </message>
    <message id="LanguageIntl.copyright">
        <source>© 2026 Vidora. All rights reserved.</source>
        <extracomment>Rights notice of the about card.</extracomment>
        <translation>© 2026 Vidora. 無断転載を禁じます。</translation>
    </message>
    <message id="LanguageIntl.appName">
        <source>Vidora</source>
        <translation>Vidora</translation>
    </message>
    <message id="LanguageIntl.success">
        <source>Success</source>
        <translation>成功</translation>
    </message>
    <message id="LanguageIntl.deleteFileSuccess">
        <source>Delete file success</source>
        <translation>ファイルを削除しました</translation>
    </message>
    <message id="LanguageIntl.fail">
        <source>Fail</source>
        <translation>失敗</translation>
    </message>
    <message id="LanguageIntl.directoryNotExist">
        <source>Directory does not exist</source>
        <translation>ディレクトリが存在しません</translation>
    </message>
    <message id="LanguageIntl.openDirectoryFail">
        <source>Open directory failed</source>
        <translation>ディレクトリを開く失敗しました</translation>
    </message>
    <message id="LanguageIntl.noMediaFiles">
        <source>No media files in the directory</source>
        <translation>ディレクトリにメディアファイルが存在しません</translation>
    </message>
    <message id="LanguageIntl.loadMediaFilesFail">
        <source>Load media files failed</source>
        <translation>メディアファイルをロードする失敗しました</translation>
    </message>
    <message id="LanguageIntl.deleteMediaFilesFail">
        <source>Delete media files failed</source>
        <translation>メディアファイルを削除する失敗しました</translation>
    </message>
    <message id="LanguageIntl.deleteFileFail">
        <source>Delete file failed</source>
        <translation>ファイルを削除する失敗しました</translation>
    </message>
    <message id="LanguageIntl.notSupportOpenDirectory">
        <source>Current platform does not support opening directory</source>
        <translation>現在のプラットフォームはディレクトリを開くサポートを提供しません</translation>
    </message>
    <message id="LanguageIntl.prompt">
        <source>Prompt</source>
        <translation>提示</translation>
    </message>
    <message id="LanguageIntl.selectFile">
        <source>Select file</source>
        <translation>ファイルを選択してください</translation>
    </message>
    <message id="LanguageIntl.confirmDelete">
        <source>Confirm delete</source>
        <translation>削除を確認しますか？</translation>
    </message>
    <message id="LanguageIntl.confirmDeleteText">
        <source>Are you sure you want to delete the selected files?
Deletion cannot be undone!</source>
        <extracomment>Two lines: the question, a line feed, then the warning.</extracomment>
        <translation>本当に削除しますか？
削除後は復元できません。</translation>
    </message>
    <message id="LanguageIntl.shareMediaFiles">
        <source>Share media files</source>
        <translation>メディアファイルを共有します</translation>
    </message>
    <message id="LanguageIntl.shareMediaFilesSuccess">
        <source>Share media files success</source>
        <translation>メディアファイルを共有しました</translation>
    </message>
    <message id="LanguageIntl.unknownError">
        <source>Unknown error</source>
        <translation>未知エラー</translation>
    </message>
    <message id="LanguageIntl.copySuccess">
        <source>Copy success</source>
        <translation>コピー成功</translation>
    </message>
    <message id="LanguageIntl.photoLib">
        <source>Album</source>
        <translation>写真アルバム</translation>
    </message>
    <message id="LanguageIntl.countPhotos">
        <source> photo(s)</source>
        <extracomment>Appended to a number, as in "3 photo(s)". Keep the leading space where the language separates the number from the word.</extracomment>
        <translation>写真</translation>
    </message>
    <message id="LanguageIntl.countVideos">
        <source> video(s)</source>
        <extracomment>Appended to a number, as in "2 video(s)". Keep the leading space where the language separates the number from the word.</extracomment>
        <translation>ビデオ</translation>
    </message>
    <message id="LanguageIntl.selected">
        <source>Selected</source>
        <translation>選択中</translation>
    </message>
    <message id="LanguageIntl.refresh">
        <source>Refresh</source>
        <translation>再試行</translation>
    </message>
    <message id="LanguageIntl.firstFile">
        <source>First file</source>
        <translation>最初のファイル</translation>
    </message>
    <message id="LanguageIntl.lastFile">
        <source>Last file</source>
        <translation>最後のファイル</translation>
    </message>
    <message id="LanguageIntl.noMediaFilesInDirectory">
        <source>No media files in the directory</source>
        <translation>ディレクトリにメディアファイルが存在しません</translation>
    </message>
    <message id="LanguageIntl.noDevice">
        <source>No device</source>
        <translation>デバイスが接続されていません</translation>
    </message>
    <message id="LanguageIntl.cameraAtUsbPort">
        <source>%1 (USB port %2)</source>
        <translation>%1（USB ポート %2）</translation>
    </message>
    <message id="LanguageIntl.recordSuccessSaving">
        <source>Saving...</source>
        <translation>保存中...</translation>
    </message>
    <message id="LanguageIntl.pleaseInsertDevice">
        <source>Please insert the device first!</source>
        <translation>デバイスを挿入してください！</translation>
    </message>
    <message id="LanguageIntl.recordingInProgress">
        <source>Recording in progress, please stop first!</source>
        <translation>録画中です。先に録画を停止してください！</translation>
    </message>
    <message id="LanguageIntl.maxRecordingDurationReached">
        <source>Maximum recording duration reached, recording stopped automatically.</source>
        <translation>最大録画時間に達しました。録画が自動停止されました。</translation>
    </message>
    <message id="LanguageIntl.deviceInitializing">
        <source>Device initializing...</source>
        <translation>デバイス初期化中...</translation>
    </message>
    <message id="LanguageIntl.unsupportedDevice">
        <source>Unsupported device</source>
        <translation>サポートされていないデバイス</translation>
    </message>
    <message id="LanguageIntl.appVersion">
        <source>App Version</source>
        <translation>アプリバージョン</translation>
    </message>
    <message id="LanguageIntl.delayInProgress">
        <source>Delay photo in progress, cannot start recording</source>
        <translation>遅延撮影中、録画を開始できません</translation>
    </message>
    <message id="LanguageIntl.cameraInUse">
        <source>The camera is in use by another program</source>
        <translation>カメラは他のプログラムで使用中です</translation>
    </message>
    <message id="LanguageIntl.previewStartsWhenFree">
        <source>The preview starts as soon as it is free</source>
        <translation>カメラが空き次第、プレビューを開始します</translation>
    </message>
    <message id="LanguageIntl.takePhoto">
        <source>Take photo</source>
        <extracomment>Screen-reader name of the photo button.</extracomment>
        <translation>写真を撮る</translation>
    </message>
    <message id="LanguageIntl.record">
        <source>Record</source>
        <extracomment>Screen-reader name of the record button while not recording.</extracomment>
        <translation>録画</translation>
    </message>
    <message id="LanguageIntl.stopRecording">
        <source>Stop recording</source>
        <extracomment>Screen-reader name of the record button while recording.</extracomment>
        <translation>録画を停止</translation>
    </message>
    <message id="LanguageIntl.photoDelayOff">
        <source>Photo delay: off</source>
        <extracomment>Screen-reader name of the delay button, no delay.</extracomment>
        <translation>撮影タイマー：オフ</translation>
    </message>
    <message id="LanguageIntl.photoDelaySeconds">
        <source>Photo delay: %1 s</source>
        <extracomment>Screen-reader name of the delay button; %1 is the delay in seconds.</extracomment>
        <translation>撮影タイマー：%1 秒</translation>
    </message>
    <message id="LanguageIntl.zoomLevel">
        <source>Zoom %1</source>
        <extracomment>Screen-reader name of the zoom button; %1 is the zoom shown on it (1X, 2X, 3X).</extracomment>
        <translation>ズーム %1</translation>
    </message>
    <message id="LanguageIntl.back">
        <source>Back</source>
        <extracomment>Screen-reader name of the back buttons.</extracomment>
        <translation>戻る</translation>
    </message>
    <message id="LanguageIntl.deleteItem">
        <source>Delete</source>
        <extracomment>Screen-reader name of the viewer's delete button.</extracomment>
        <translation>削除</translation>
    </message>
    <message id="LanguageIntl.showInFileManager">
        <source>Show in file manager</source>
        <extracomment>Screen-reader name of the viewer's share button.</extracomment>
        <translation>ファイルマネージャーで表示</translation>
    </message>
    <message id="LanguageIntl.exportItems">
        <source>Export</source>
        <extracomment>Screen-reader name of the export buttons.</extracomment>
        <translation>書き出し</translation>
    </message>
    <message id="LanguageIntl.rotate">
        <source>Rotate</source>
        <extracomment>Screen-reader name of the viewer's rotate button.</extracomment>
        <translation>回転</translation>
    </message>
    <message id="LanguageIntl.zoomOut">
        <source>Zoom out</source>
        <extracomment>Screen-reader name of the viewer's zoom-out button.</extracomment>
        <translation>縮小</translation>
    </message>
    <message id="LanguageIntl.zoomIn">
        <source>Zoom in</source>
        <extracomment>Screen-reader name of the viewer's zoom-in button.</extracomment>
        <translation>拡大</translation>
    </message>
    <message id="LanguageIntl.actualSize">
        <source>Actual size</source>
        <extracomment>Screen-reader name of the viewer's 100 % button.</extracomment>
        <translation>実際のサイズ</translation>
    </message>
    <message id="LanguageIntl.fullscreen">
        <source>Fullscreen</source>
        <extracomment>Screen-reader name of the viewer's fullscreen button.</extracomment>
        <translation>全画面表示</translation>
    </message>
    <message id="LanguageIntl.exitFullscreen">
        <source>Exit fullscreen</source>
        <extracomment>Screen-reader name of the button that leaves fullscreen.</extracomment>
        <translation>全画面表示を終了</translation>
    </message>
    <message id="LanguageIntl.previous">
        <source>Previous</source>
        <extracomment>Screen-reader name of the viewer's previous-item button.</extracomment>
        <translation>前へ</translation>
    </message>
    <message id="LanguageIntl.next">
        <source>Next</source>
        <extracomment>Screen-reader name of the viewer's next-item button.</extracomment>
        <translation>次へ</translation>
    </message>
    <message id="LanguageIntl.play">
        <source>Play</source>
        <extracomment>Screen-reader name of the video's play button.</extracomment>
        <translation>再生</translation>
    </message>
    <message id="LanguageIntl.pause">
        <source>Pause</source>
        <extracomment>Screen-reader name of the video's pause button.</extracomment>
        <translation>一時停止</translation>
    </message>
    <message id="LanguageIntl.seek">
        <source>Seek</source>
        <extracomment>Screen-reader name of the video's position slider.</extracomment>
        <translation>再生位置</translation>
    </message>
    <message id="LanguageIntl.photo">
        <source>Photo</source>
        <extracomment>Screen-reader description of a photo tile in the album.</extracomment>
        <translation>写真</translation>
    </message>
    <message id="LanguageIntl.video">
        <source>Video</source>
        <extracomment>Screen-reader description of a video tile in the album.</extracomment>
        <translation>ビデオ</translation>
    </message>
    <message id="LanguageIntl.noRoomToRecord">
        <source>Not enough space to record: %1 MB free in %2</source>
        <extracomment>A recording refused for want of disk space; %1 is the free space in MB, %2 the folder.</extracomment>
        <translation>空き容量が足りないため録画できません：%2 の空きは %1 MB です</translation>
    </message>
    <message id="LanguageIntl.mediaFolderNotWritable">
        <source>The media folder cannot be written: %1</source>
        <extracomment>A capture refused because the media folder (%1) cannot be written.</extracomment>
        <translation>メディアフォルダーに書き込めません：%1</translation>
    </message>
    <message id="LanguageIntl.cameraGone">
        <source>The camera is no longer connected</source>
        <extracomment>A capture that failed because the camera went away.</extracomment>
        <translation>カメラの接続が切れました</translation>
    </message>
    <message id="LanguageIntl.savedAtCameraSize">
        <source>Saved at the camera's size: ffmpeg was not found</source>
        <extracomment>A recording kept at the camera's frame size because ffmpeg, which scales and crops it, is missing.</extracomment>
        <translation>カメラの解像度のまま保存しました：ffmpeg が見つかりません</translation>
    </message>
    <message id="LanguageIntl.cameraControls">
        <source>Camera controls</source>
        <extracomment>The settings entry that opens the panel of the camera's picture controls.</extracomment>
        <translation>カメラ調整</translation>
    </message>
    <message id="LanguageIntl.closeCameraControls">
        <source>Close camera controls</source>
        <extracomment>What screen readers call the button that closes the camera controls panel.</extracomment>
        <translation>カメラ調整を閉じる</translation>
    </message>
    <message id="LanguageIntl.controlAutoExposure">
        <source>Automatic exposure</source>
        <extracomment>Switch: the camera sets the exposure itself.</extracomment>
        <translation>自動露出</translation>
    </message>
    <message id="LanguageIntl.controlExposure">
        <source>Exposure</source>
        <extracomment>Slider: the exposure time set by hand.</extracomment>
        <translation>露出</translation>
    </message>
    <message id="LanguageIntl.controlAutoFocus">
        <source>Autofocus</source>
        <extracomment>Switch: the camera focuses by itself.</extracomment>
        <translation>オートフォーカス</translation>
    </message>
    <message id="LanguageIntl.controlFocus">
        <source>Focus</source>
        <extracomment>Slider: the focus distance set by hand.</extracomment>
        <translation>フォーカス</translation>
    </message>
    <message id="LanguageIntl.controlAutoWhiteBalance">
        <source>Automatic white balance</source>
        <extracomment>Switch: the camera sets the white balance itself.</extracomment>
        <translation>オートホワイトバランス</translation>
    </message>
    <message id="LanguageIntl.controlWhiteBalance">
        <source>White balance</source>
        <extracomment>Slider: the white balance as a colour temperature in kelvin.</extracomment>
        <translation>ホワイトバランス</translation>
    </message>
    <message id="LanguageIntl.controlBrightness">
        <source>Brightness</source>
        <translation>明るさ</translation>
    </message>
    <message id="LanguageIntl.controlContrast">
        <source>Contrast</source>
        <translation>コントラスト</translation>
    </message>
    <message id="LanguageIntl.controlSaturation">
        <source>Saturation</source>
        <translation>彩度</translation>
    </message>
    <message id="LanguageIntl.controlSharpness">
        <source>Sharpness</source>
        <translation>シャープネス</translation>
    </message>
    <message id="LanguageIntl.controlGain">
        <source>Gain</source>
        <extracomment>The sensor's amplification.</extracomment>
        <translation>ゲイン</translation>
    </message>
    <message id="LanguageIntl.controlPowerLine">
        <source>Power-line frequency</source>
        <extracomment>The mains frequency the camera avoids flicker at.</extracomment>
        <translation>電源周波数</translation>
    </message>
    <message id="LanguageIntl.powerLineOff">
        <source>Off</source>
        <extracomment>Power-line frequency: no flicker filter.</extracomment>
        <translation>オフ</translation>
    </message>
    <message id="LanguageIntl.powerLineHertz">
        <source>%1 Hz</source>
        <extracomment>Power-line frequency; %1: 50 or 60.</extracomment>
        <translation>%1 Hz</translation>
    </message>
    <message id="LanguageIntl.powerLineAuto">
        <source>Automatic</source>
        <extracomment>Power-line frequency chosen by the camera.</extracomment>
        <translation>自動</translation>
    </message>
    <message id="LanguageIntl.kelvinValue">
        <source>%1 K</source>
        <extracomment>A colour temperature; %1: the number of kelvin.</extracomment>
        <translation>%1 K</translation>
    </message>
    <message id="LanguageIntl.resetControls">
        <source>Reset to camera defaults</source>
        <translation>カメラの初期値に戻す</translation>
    </message>
    <message id="LanguageIntl.noCameraControls">
        <source>This camera has no controls to adjust</source>
        <translation>このカメラには調整できる項目がありません</translation>
    </message>
    <message id="LanguageIntl.controlRefused">
        <source>The camera did not accept the %1 setting</source>
        <extracomment>%1: the control's name.</extracomment>
        <translation>カメラが「%1」の設定を受け付けませんでした</translation>
    </message>
    <message id="AppToastIntl.cancel">
        <source>Cancel</source>
        <translation>取り消します</translation>
    </message>
    <message id="AppToastIntl.confirm">
        <source>Confirm</source>
        <translation>確認します</translation>
    </message>
    <message id="AppToastIntl.sure">
        <source>OK</source>
        <translation>確認します</translation>
    </message>
    <message id="AppToastIntl.loading">
        <source>Loading</source>
        <translation>ロード中です</translation>
    </message>
    <message id="AppToastIntl.success">
        <source>Success</source>
        <translation>成功です</translation>
    </message>
    <message id="AppToastIntl.error">
        <source>Error</source>
        <translation>失敗です</translation>
    </message>
    <message id="AppToastIntl.warning">
        <source>Warning</source>
        <translation>警告します</translation>
    </message>
    <message id="AppToastIntl.info">
        <source>Info</source>
        <translation>情報です</translation>
    </message>
    <message id="AppToastIntl.modify">
        <source>Modify</source>
        <translation>変更</translation>
    </message>
    <message id="AppToastIntl.enter">
        <source>Enter</source>
        <translation>入力します</translation>
    </message>
</context>
</TS>
