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
