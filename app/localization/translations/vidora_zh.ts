<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN" sourcelanguage="en">
<context>
    <name></name>
    <message id="LanguageIntl.cancel">
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message id="LanguageIntl.confirm">
        <source>Confirm</source>
        <translation>确认</translation>
    </message>
    <message id="LanguageIntl.camera">
        <source>Camera</source>
        <translation>相机</translation>
    </message>
    <message id="LanguageIntl.setting">
        <source>Setting</source>
        <translation>设置</translation>
    </message>
    <message id="LanguageIntl.album">
        <source>Album</source>
        <translation>相册</translation>
    </message>
    <message id="LanguageIntl.deviceNotConnected">
        <source>Device not connected</source>
        <translation>设备未连接</translation>
    </message>
    <message id="LanguageIntl.cameraName">
        <source>Camera Name</source>
        <translation>相机名称</translation>
    </message>
    <message id="LanguageIntl.cameraSetting">
        <source>Camera Setting</source>
        <translation>相机设置</translation>
    </message>
    <message id="LanguageIntl.resolution">
        <source>Resolution</source>
        <translation>分辨率</translation>
    </message>
    <message id="LanguageIntl.preview">
        <source>Preview</source>
        <translation>预览</translation>
    </message>
    <message id="LanguageIntl.videoSetting">
        <source>Video Setting</source>
        <translation>视频设置</translation>
    </message>
    <message id="LanguageIntl.about">
        <source>About</source>
        <translation>关于</translation>
    </message>
    <message id="LanguageIntl.copyright">
        <source>© 2026 Vidora. All rights reserved.</source>
        <extracomment>Rights notice of the about card.</extracomment>
        <translation>© 2026 Vidora 版权所有</translation>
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
        <translation>删除文件成功</translation>
    </message>
    <message id="LanguageIntl.fail">
        <source>Fail</source>
        <translation>失败</translation>
    </message>
    <message id="LanguageIntl.directoryNotExist">
        <source>Directory does not exist</source>
        <translation>目录不存在</translation>
    </message>
    <message id="LanguageIntl.openDirectoryFail">
        <source>Open directory failed</source>
        <translation>打开目录失败</translation>
    </message>
    <message id="LanguageIntl.noMediaFiles">
        <source>No media files in the directory</source>
        <translation>暂无媒体文件</translation>
    </message>
    <message id="LanguageIntl.loadMediaFilesFail">
        <source>Load media files failed</source>
        <translation>加载媒体文件失败</translation>
    </message>
    <message id="LanguageIntl.deleteMediaFilesFail">
        <source>Delete media files failed</source>
        <translation>批量删除文件失败</translation>
    </message>
    <message id="LanguageIntl.deleteFileFail">
        <source>Delete file failed</source>
        <translation>删除文件失败</translation>
    </message>
    <message id="LanguageIntl.notSupportOpenDirectory">
        <source>Current platform does not support opening directory</source>
        <translation>当前平台暂不支持打开目录</translation>
    </message>
    <message id="LanguageIntl.prompt">
        <source>Prompt</source>
        <translation>提示</translation>
    </message>
    <message id="LanguageIntl.selectFile">
        <source>Select file</source>
        <translation>请选择文件</translation>
    </message>
    <message id="LanguageIntl.confirmDelete">
        <source>Confirm delete</source>
        <translation>确认删除</translation>
    </message>
    <message id="LanguageIntl.confirmDeleteText">
        <source>Are you sure you want to delete the selected files?
Deletion cannot be undone!</source>
        <extracomment>Two lines: the question, a line feed, then the warning.</extracomment>
        <translation>确定删除所选文件吗？
删除后无法恢复！</translation>
    </message>
    <message id="LanguageIntl.shareMediaFiles">
        <source>Share media files</source>
        <translation>分享媒体文件</translation>
    </message>
    <message id="LanguageIntl.shareMediaFilesSuccess">
        <source>Share media files success</source>
        <translation>分享成功</translation>
    </message>
    <message id="LanguageIntl.unknownError">
        <source>Unknown error</source>
        <translation>未知错误</translation>
    </message>
    <message id="LanguageIntl.copySuccess">
        <source>Copy success</source>
        <translation>复制成功</translation>
    </message>
    <message id="LanguageIntl.photoLib">
        <source>Album</source>
        <translation>图库</translation>
    </message>
    <message id="LanguageIntl.countPhotos">
        <source> photo(s)</source>
        <extracomment>Appended to a number, as in "3 photo(s)". Keep the leading space where the language separates the number from the word.</extracomment>
        <translation>张照片</translation>
    </message>
    <message id="LanguageIntl.countVideos">
        <source> video(s)</source>
        <extracomment>Appended to a number, as in "2 video(s)". Keep the leading space where the language separates the number from the word.</extracomment>
        <translation>个视频</translation>
    </message>
    <message id="LanguageIntl.selected">
        <source>Selected</source>
        <translation>已选择</translation>
    </message>
    <message id="LanguageIntl.refresh">
        <source>Refresh</source>
        <translation>重试</translation>
    </message>
    <message id="LanguageIntl.firstFile">
        <source>First file</source>
        <translation>已到第一个文件</translation>
    </message>
    <message id="LanguageIntl.lastFile">
        <source>Last file</source>
        <translation>已到最后一个文件</translation>
    </message>
    <message id="LanguageIntl.noMediaFilesInDirectory">
        <source>No media files in the directory</source>
        <translation>暂无媒体文件</translation>
    </message>
    <message id="LanguageIntl.noDevice">
        <source>No device</source>
        <translation>暂无设备</translation>
    </message>
    <message id="LanguageIntl.cameraAtUsbPort">
        <source>%1 (USB port %2)</source>
        <translation>%1（USB 端口 %2）</translation>
    </message>
    <message id="LanguageIntl.recordSuccessSaving">
        <source>Saving...</source>
        <translation>保存中...</translation>
    </message>
    <message id="LanguageIntl.pleaseInsertDevice">
        <source>Please insert the device first!</source>
        <translation>请先插入设备！</translation>
    </message>
    <message id="LanguageIntl.recordingInProgress">
        <source>Recording in progress, please stop first!</source>
        <translation>正在录制视频，请先停止录制！</translation>
    </message>
    <message id="LanguageIntl.maxRecordingDurationReached">
        <source>Maximum recording duration reached, recording stopped automatically.</source>
        <translation>已达最长录制时长，录制已自动停止。</translation>
    </message>
    <message id="LanguageIntl.deviceInitializing">
        <source>Device initializing...</source>
        <translation>设备初始化中...</translation>
    </message>
    <message id="LanguageIntl.unsupportedDevice">
        <source>Unsupported device</source>
        <translation>不支持的设备</translation>
    </message>
    <message id="LanguageIntl.appVersion">
        <source>App Version</source>
        <translation>当前版本</translation>
    </message>
    <message id="LanguageIntl.delayInProgress">
        <source>Delay photo in progress, cannot start recording</source>
        <translation>延迟拍照中，无法开始录制</translation>
    </message>
    <message id="LanguageIntl.cameraInUse">
        <source>The camera is in use by another program</source>
        <translation>摄像头正被其他程序占用</translation>
    </message>
    <message id="LanguageIntl.previewStartsWhenFree">
        <source>The preview starts as soon as it is free</source>
        <translation>摄像头空闲后将自动开始预览</translation>
    </message>
    <message id="LanguageIntl.takePhoto">
        <source>Take photo</source>
        <extracomment>Screen-reader name of the photo button.</extracomment>
        <translation>拍照</translation>
    </message>
    <message id="LanguageIntl.record">
        <source>Record</source>
        <extracomment>Screen-reader name of the record button while not recording.</extracomment>
        <translation>录像</translation>
    </message>
    <message id="LanguageIntl.stopRecording">
        <source>Stop recording</source>
        <extracomment>Screen-reader name of the record button while recording.</extracomment>
        <translation>停止录制</translation>
    </message>
    <message id="LanguageIntl.photoDelayOff">
        <source>Photo delay: off</source>
        <extracomment>Screen-reader name of the delay button, no delay.</extracomment>
        <translation>拍照延时：关闭</translation>
    </message>
    <message id="LanguageIntl.photoDelaySeconds">
        <source>Photo delay: %1 s</source>
        <extracomment>Screen-reader name of the delay button; %1 is the delay in seconds.</extracomment>
        <translation>拍照延时：%1 秒</translation>
    </message>
    <message id="LanguageIntl.zoomLevel">
        <source>Zoom %1</source>
        <extracomment>Screen-reader name of the zoom button; %1 is the zoom shown on it (1X, 2X, 3X).</extracomment>
        <translation>缩放 %1</translation>
    </message>
    <message id="LanguageIntl.back">
        <source>Back</source>
        <extracomment>Screen-reader name of the back buttons.</extracomment>
        <translation>返回</translation>
    </message>
    <message id="LanguageIntl.deleteItem">
        <source>Delete</source>
        <extracomment>Screen-reader name of the viewer's delete button.</extracomment>
        <translation>删除</translation>
    </message>
    <message id="LanguageIntl.showInFileManager">
        <source>Show in file manager</source>
        <extracomment>Screen-reader name of the viewer's share button.</extracomment>
        <translation>在文件管理器中显示</translation>
    </message>
    <message id="LanguageIntl.exportItems">
        <source>Export</source>
        <extracomment>Screen-reader name of the export buttons.</extracomment>
        <translation>导出</translation>
    </message>
    <message id="LanguageIntl.rotate">
        <source>Rotate</source>
        <extracomment>Screen-reader name of the viewer's rotate button.</extracomment>
        <translation>旋转</translation>
    </message>
    <message id="LanguageIntl.zoomOut">
        <source>Zoom out</source>
        <extracomment>Screen-reader name of the viewer's zoom-out button.</extracomment>
        <translation>缩小</translation>
    </message>
    <message id="LanguageIntl.zoomIn">
        <source>Zoom in</source>
        <extracomment>Screen-reader name of the viewer's zoom-in button.</extracomment>
        <translation>放大</translation>
    </message>
    <message id="LanguageIntl.actualSize">
        <source>Actual size</source>
        <extracomment>Screen-reader name of the viewer's 100 % button.</extracomment>
        <translation>实际大小</translation>
    </message>
    <message id="LanguageIntl.fullscreen">
        <source>Fullscreen</source>
        <extracomment>Screen-reader name of the viewer's fullscreen button.</extracomment>
        <translation>全屏</translation>
    </message>
    <message id="LanguageIntl.exitFullscreen">
        <source>Exit fullscreen</source>
        <extracomment>Screen-reader name of the button that leaves fullscreen.</extracomment>
        <translation>退出全屏</translation>
    </message>
    <message id="LanguageIntl.previous">
        <source>Previous</source>
        <extracomment>Screen-reader name of the viewer's previous-item button.</extracomment>
        <translation>上一个</translation>
    </message>
    <message id="LanguageIntl.next">
        <source>Next</source>
        <extracomment>Screen-reader name of the viewer's next-item button.</extracomment>
        <translation>下一个</translation>
    </message>
    <message id="LanguageIntl.play">
        <source>Play</source>
        <extracomment>Screen-reader name of the video's play button.</extracomment>
        <translation>播放</translation>
    </message>
    <message id="LanguageIntl.pause">
        <source>Pause</source>
        <extracomment>Screen-reader name of the video's pause button.</extracomment>
        <translation>暂停</translation>
    </message>
    <message id="LanguageIntl.seek">
        <source>Seek</source>
        <extracomment>Screen-reader name of the video's position slider.</extracomment>
        <translation>播放进度</translation>
    </message>
    <message id="LanguageIntl.photo">
        <source>Photo</source>
        <extracomment>Screen-reader description of a photo tile in the album.</extracomment>
        <translation>照片</translation>
    </message>
    <message id="LanguageIntl.video">
        <source>Video</source>
        <extracomment>Screen-reader description of a video tile in the album.</extracomment>
        <translation>视频</translation>
    </message>
    <message id="LanguageIntl.noRoomToRecord">
        <source>Not enough space to record: %1 MB free in %2</source>
        <extracomment>A recording refused for want of disk space; %1 is the free space in MB, %2 the folder.</extracomment>
        <translation>空间不足，无法录制：%2 仅剩 %1 MB</translation>
    </message>
    <message id="LanguageIntl.mediaFolderNotWritable">
        <source>The media folder cannot be written: %1</source>
        <extracomment>A capture refused because the media folder (%1) cannot be written.</extracomment>
        <translation>无法写入媒体文件夹：%1</translation>
    </message>
    <message id="LanguageIntl.cameraGone">
        <source>The camera is no longer connected</source>
        <extracomment>A capture that failed because the camera went away.</extracomment>
        <translation>摄像头已断开连接</translation>
    </message>
    <message id="LanguageIntl.savedAtCameraSize">
        <source>Saved at the camera's size: ffmpeg was not found</source>
        <extracomment>A recording kept at the camera's frame size because ffmpeg, which scales and crops it, is missing.</extracomment>
        <translation>已按相机原始尺寸保存：未找到 ffmpeg</translation>
    </message>
    <message id="LanguageIntl.cameraControls">
        <source>Camera controls</source>
        <extracomment>The settings entry that opens the panel of the camera's picture controls.</extracomment>
        <translation>相机调节</translation>
    </message>
    <message id="LanguageIntl.closeCameraControls">
        <source>Close camera controls</source>
        <extracomment>What screen readers call the button that closes the camera controls panel.</extracomment>
        <translation>关闭相机调节</translation>
    </message>
    <message id="LanguageIntl.controlAutoExposure">
        <source>Automatic exposure</source>
        <extracomment>Switch: the camera sets the exposure itself.</extracomment>
        <translation>自动曝光</translation>
    </message>
    <message id="LanguageIntl.controlExposure">
        <source>Exposure</source>
        <extracomment>Slider: the exposure time set by hand.</extracomment>
        <translation>曝光</translation>
    </message>
    <message id="LanguageIntl.controlAutoFocus">
        <source>Autofocus</source>
        <extracomment>Switch: the camera focuses by itself.</extracomment>
        <translation>自动对焦</translation>
    </message>
    <message id="LanguageIntl.controlFocus">
        <source>Focus</source>
        <extracomment>Slider: the focus distance set by hand.</extracomment>
        <translation>对焦</translation>
    </message>
    <message id="LanguageIntl.controlAutoWhiteBalance">
        <source>Automatic white balance</source>
        <extracomment>Switch: the camera sets the white balance itself.</extracomment>
        <translation>自动白平衡</translation>
    </message>
    <message id="LanguageIntl.controlWhiteBalance">
        <source>White balance</source>
        <extracomment>Slider: the white balance as a colour temperature in kelvin.</extracomment>
        <translation>白平衡</translation>
    </message>
    <message id="LanguageIntl.controlBrightness">
        <source>Brightness</source>
        <translation>亮度</translation>
    </message>
    <message id="LanguageIntl.controlContrast">
        <source>Contrast</source>
        <translation>对比度</translation>
    </message>
    <message id="LanguageIntl.controlSaturation">
        <source>Saturation</source>
        <translation>饱和度</translation>
    </message>
    <message id="LanguageIntl.controlSharpness">
        <source>Sharpness</source>
        <translation>锐度</translation>
    </message>
    <message id="LanguageIntl.controlGain">
        <source>Gain</source>
        <extracomment>The sensor's amplification.</extracomment>
        <translation>增益</translation>
    </message>
    <message id="LanguageIntl.controlPowerLine">
        <source>Power-line frequency</source>
        <extracomment>The mains frequency the camera avoids flicker at.</extracomment>
        <translation>电源频率</translation>
    </message>
    <message id="LanguageIntl.powerLineOff">
        <source>Off</source>
        <extracomment>Power-line frequency: no flicker filter.</extracomment>
        <translation>关闭</translation>
    </message>
    <message id="LanguageIntl.powerLineHertz">
        <source>%1 Hz</source>
        <extracomment>Power-line frequency; %1: 50 or 60.</extracomment>
        <translation>%1 Hz</translation>
    </message>
    <message id="LanguageIntl.powerLineAuto">
        <source>Automatic</source>
        <extracomment>Power-line frequency chosen by the camera.</extracomment>
        <translation>自动</translation>
    </message>
    <message id="LanguageIntl.kelvinValue">
        <source>%1 K</source>
        <extracomment>A colour temperature; %1: the number of kelvin.</extracomment>
        <translation>%1 K</translation>
    </message>
    <message id="LanguageIntl.resetControls">
        <source>Reset to camera defaults</source>
        <translation>恢复相机默认值</translation>
    </message>
    <message id="LanguageIntl.noCameraControls">
        <source>This camera has no controls to adjust</source>
        <translation>此相机没有可调节的项目</translation>
    </message>
    <message id="LanguageIntl.controlRefused">
        <source>The camera did not accept the %1 setting</source>
        <extracomment>%1: the control's name.</extracomment>
        <translation>相机未接受“%1”设置</translation>
    </message>
    <message id="AppToastIntl.cancel">
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message id="AppToastIntl.confirm">
        <source>Confirm</source>
        <translation>确认</translation>
    </message>
    <message id="AppToastIntl.sure">
        <source>OK</source>
        <translation>确认</translation>
    </message>
    <message id="AppToastIntl.loading">
        <source>Loading</source>
        <translation>加载中</translation>
    </message>
    <message id="AppToastIntl.success">
        <source>Success</source>
        <translation>成功</translation>
    </message>
    <message id="AppToastIntl.error">
        <source>Error</source>
        <translation>失败</translation>
    </message>
    <message id="AppToastIntl.warning">
        <source>Warning</source>
        <translation>警告</translation>
    </message>
    <message id="AppToastIntl.info">
        <source>Info</source>
        <translation>信息</translation>
    </message>
    <message id="AppToastIntl.modify">
        <source>Modify</source>
        <translation>修改</translation>
    </message>
    <message id="AppToastIntl.enter">
        <source>Enter</source>
        <translation>输入</translation>
    </message>
</context>
</TS>
