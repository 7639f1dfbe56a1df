<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es" sourcelanguage="en">
<context>
    <name></name>
    <message id="LanguageIntl.cancel">
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message id="LanguageIntl.confirm">
        <source>Confirm</source>
        <translation>Confirmar</translation>
    </message>
    <message id="LanguageIntl.camera">
        <source>Camera</source>
        <translation>Cámara</translation>
    </message>
    <message id="LanguageIntl.setting">
        <source>Setting</source>
        <translation>Ajustes</translation>
    </message>
    <message id="LanguageIntl.album">
        <source>Album</source>
        <translation>Álbum</translation>
    </message>
    <message id="LanguageIntl.deviceNotConnected">
        <source>Device not connected</source>
        <translation>Dispositivo no conectado</translation>
    </message>
    <message id="LanguageIntl.cameraName">
        <source>Camera Name</source>
        <translation>Nombre de la cámara</translation>
    </message>
    <message id="LanguageIntl.cameraSetting">
        <source>Camera Setting</source>
        <translation>Configuración de la cámara</translation>
    </message>
    <message id="LanguageIntl.resolution">
        <source>Resolution</source>
        <translation>Resolución</translation>
    </message>
    <message id="LanguageIntl.preview">
        <source>Preview</source>
        <translation>Vista previa</translation>
    </message>
    <message id="LanguageIntl.videoSetting">
        <source>Video Setting</source>
        <translation>Configuración de video</translation>
    </message>
    <message id="LanguageIntl.about">
        <source>About</source>
        <translation>Acerca de</translation>
    </message>
    <message id="LanguageIntl.copyright">
        <source>© 2026 Vidora. All rights reserved.</source>
        <extracomment>Rights notice of the about card.</extracomment>
        <translation>© 2026 Vidora. Todos los derechos reservados.</translation>
    </message>
    <message id="LanguageIntl.appName">
        <source>Vidora</source>
        <translation>Vidora</translation>
    </message>
    <message id="LanguageIntl.success">
        <source>Success</source>
        <translation>Éxito</translation>
    </message>
    <message id="LanguageIntl.deleteFileSuccess">
        <source>Delete file success</source>
        <translation>Archivo eliminado con éxito</translation>
    </message>
    <message id="LanguageIntl.fail">
        <source>Fail</source>
        <translation>Fallo</translation>
    </message>
    <message id="LanguageIntl.directoryNotExist">
        <source>Directory does not exist</source>
        <translation>El directorio no existe</translation>
    </message>
    <message id="LanguageIntl.openDirectoryFail">
        <source>Open directory failed</source>
        <translation>Error al abrir el directorio</translation>
    </message>
    <message id="LanguageIntl.noMediaFiles">
        <source>No media files in the directory</source>
        <translation>No hay archivos multimedia</translation>
    </message>
    <message id="LanguageIntl.loadMediaFilesFail">
        <source>Load media files failed</source>
        <translation>Error al cargar archivos multimedia</translation>
    </message>
    <message id="LanguageIntl.deleteMediaFilesFail">
        <source>Delete media files failed</source>
        <translation>Error al eliminar archivos multimedia</translation>
    </message>
    <message id="LanguageIntl.deleteFileFail">
        <source>Delete file failed</source>
        <translation>Error al eliminar el archivo</translation>
    </message>
    <message id="LanguageIntl.notSupportOpenDirectory">
        <source>Current platform does not support opening directory</source>
        <translation>La plataforma actual no soporta abrir el directorio</translation>
    </message>
    <message id="LanguageIntl.prompt">
        <source>Prompt</source>
        <translation>Aviso</translation>
    </message>
    <message id="LanguageIntl.selectFile">
        <source>Select file</source>
        <translation>Seleccionar archivo</translation>
    </message>
    <message id="LanguageIntl.confirmDelete">
        <source>Confirm delete</source>
        <translation>Confirmar eliminación</translation>
    </message>
    <message id="LanguageIntl.confirmDeleteText">
        <source>Are you sure you want to delete the selected files?
Deletion cannot be undone!</source>
        <extracomment>Two lines: the question, a line feed, then the warning.</extracomment>
        <translation>¿Está seguro de que desea eliminar los archivos seleccionados?
¡Esta acción no se puede deshacer!</translation>
    </message>
    <message id="LanguageIntl.shareMediaFiles">
        <source>Share media files</source>
        <translation>Compartir archivos multimedia</translation>
    </message>
    <message id="LanguageIntl.shareMediaFilesSuccess">
        <source>Share media files success</source>
        <translation>Compartido con éxito</translation>
    </message>
    <message id="LanguageIntl.unknownError">
        <source>Unknown error</source>
        <translation>Error desconocido</translation>
    </message>
    <message id="LanguageIntl.copySuccess">
        <source>Copy success</source>
        <translation>Copia exitosa</translation>
    </message>
    <message id="LanguageIntl.photoLib">
        <source>Album</source>
        <translation>Álbum de fotos</translation>
    </message>
    <message id="LanguageIntl.countPhotos">
        <source> photo(s)</source>
        <extracomment>Appended to a number, as in "3 photo(s)". Keep the leading space where the language separates the number from the word.</extracomment>
        <translation> foto(s)</translation>
    </message>
    <message id="LanguageIntl.countVideos">
        <source> video(s)</source>
        <extracomment>Appended to a number, as in "2 video(s)". Keep the leading space where the language separates the number from the word.</extracomment>
        <translation> video(s)</translation>
    </message>
    <message id="LanguageIntl.selected">
        <source>Selected</source>
        <translation>Seleccionado</translation>
    </message>
    <message id="LanguageIntl.refresh">
        <source>Refresh</source>
        <translation>Actualizar</translation>
    </message>
    <message id="LanguageIntl.firstFile">
        <source>First file</source>
        <translation>Primer archivo</translation>
    </message>
    <message id="LanguageIntl.lastFile">
        <source>Last file</source>
        <translation>Último archivo</translation>
    </message>
    <message id="LanguageIntl.noMediaFilesInDirectory">
        <source>No media files in the directory</source>
        <translation>No hay archivos multimedia en el directorio</translation>
    </message>
    <message id="LanguageIntl.noDevice">
        <source>No device</source>
        <translation>Sin dispositivo</translation>
    </message>
    <message id="LanguageIntl.cameraAtUsbPort">
        <source>%1 (USB port %2)</source>
        <translation>%1 (puerto USB %2)</translation>
    </message>
    <message id="LanguageIntl.recordSuccessSaving">
        <source>Saving...</source>
        <translation>Guardando archivo...</translation>
    </message>
    <message id="LanguageIntl.pleaseInsertDevice">
        <source>Please insert the device first!</source>
        <translation>¡Inserte el dispositivo primero!</translation>
    </message>
    <message id="LanguageIntl.recordingInProgress">
        <source>Recording in progress, please stop first!</source>
        <translation>Grabación en curso, ¡deténgala primero!</translation>
    </message>
    <message id="LanguageIntl.maxRecordingDurationReached">
        <source>Maximum recording duration reached, recording stopped automatically.</source>
        <translation>Duración máxima de grabación alcanzada, detenida automáticamente.</translation>
    </message>
    <message id="LanguageIntl.deviceInitializing">
        <source>Device initializing...</source>
        <translation>Inicializando dispositivo...</translation>
    </message>
    <message id="LanguageIntl.unsupportedDevice">
        <source>Unsupported device</source>
        <translation>Dispositivo no compatible</translation>
    </message>
    <message id="LanguageIntl.appVersion">
        <source>App Version</source>
        <translation>Versión de la app</translation>
    </message>
    <message id="LanguageIntl.delayInProgress">
        <source>Delay photo in progress, cannot start recording</source>
        <translation>Foto con retardo en curso, no se puede iniciar la grabación</translation>
    </message>
    <message id="LanguageIntl.cameraInUse">
        <source>The camera is in use by another program</source>
        <translation>La cámara está en uso por otro programa</translation>
    </message>
    <message id="LanguageIntl.previewStartsWhenFree">
        <source>The preview starts as soon as it is free</source>
        <translation>La vista previa se iniciará en cuanto quede libre</translation>
    </message>
    <message id="LanguageIntl.takePhoto">
        <source>Take photo</source>
        <extracomment>Screen-reader name of the photo button.</extracomment>
        <translation>Tomar foto</translation>
    </message>
    <message id="LanguageIntl.record">
        <source>Record</source>
        <extracomment>Screen-reader name of the record button while not recording.</extracomment>
        <translation>Grabar</translation>
    </message>
    <message id="LanguageIntl.stopRecording">
        <source>Stop recording</source>
        <extracomment>Screen-reader name of the record button while recording.</extracomment>
        <translation>Detener grabación</translation>
    </message>
    <message id="LanguageIntl.photoDelayOff">
        <source>Photo delay: off</source>
        <extracomment>Screen-reader name of the delay button, no delay.</extracomment>
        <translation>Retardo de foto: desactivado</translation>
    </message>
    <message id="LanguageIntl.photoDelaySeconds">
        <source>Photo delay: %1 s</source>
        <extracomment>Screen-reader name of the delay button; %1 is the delay in seconds.</extracomment>
        <translation>Retardo de foto: %1 s</translation>
    </message>
    <message id="LanguageIntl.zoomLevel">
        <source>Zoom %1</source>
        <extracomment>Screen-reader name of the zoom button; %1 is the zoom shown on it (1X, 2X, 3X).</extracomment>
        <translation>Aumento %1</translation>
    </message>
    <message id="LanguageIntl.back">
        <source>Back</source>
        <extracomment>Screen-reader name of the back buttons.</extracomment>
        <translation>Atrás</translation>
    </message>
    <message id="LanguageIntl.deleteItem">
        <source>Delete</source>
        <extracomment>Screen-reader name of the viewer's delete button.</extracomment>
        <translation>Eliminar</translation>
    </message>
    <message id="LanguageIntl.showInFileManager">
        <source>Show in file manager</source>
        <extracomment>Screen-reader name of the viewer's share button.</extracomment>
        <translation>Mostrar en el administrador de archivos</translation>
    </message>
    <message id="LanguageIntl.exportItems">
        <source>Export</source>
        <extracomment>Screen-reader name of the export buttons.</extracomment>
        <translation>Exportar</translation>
    </message>
    <message id="LanguageIntl.rotate">
        <source>Rotate</source>
        <extracomment>Screen-reader name of the viewer's rotate button.</extracomment>
        <translation>Girar</translation>
    </message>
    <message id="LanguageIntl.zoomOut">
        <source>Zoom out</source>
        <extracomment>Screen-reader name of the viewer's zoom-out button.</extracomment>
        <translation>Alejar</translation>
    </message>
    <message id="LanguageIntl.zoomIn">
        <source>Zoom in</source>
        <extracomment>Screen-reader name of the viewer's zoom-in button.</extracomment>
        <translation>Acercar</translation>
    </message>
    <message id="LanguageIntl.actualSize">
        <source>Actual size</source>
        <extracomment>Screen-reader name of the viewer's 100 % button.</extracomment>
        <translation>Tamaño real</translation>
    </message>
    <message id="LanguageIntl.fullscreen">
        <source>Fullscreen</source>
        <extracomment>Screen-reader name of the viewer's fullscreen button.</extracomment>
        <translation>Pantalla completa</translation>
    </message>
    <message id="LanguageIntl.exitFullscreen">
        <source>Exit fullscreen</source>
        <extracomment>Screen-reader name of the button that leaves fullscreen.</extracomment>
        <translation>Salir de pantalla completa</translation>
    </message>
    <message id="LanguageIntl.previous">
        <source>Previous</source>
        <extracomment>Screen-reader name of the viewer's previous-item button.</extracomment>
        <translation>Anterior</translation>
    </message>
    <message id="LanguageIntl.next">
        <source>Next</source>
        <extracomment>Screen-reader name of the viewer's next-item button.</extracomment>
        <translation>Siguiente</translation>
    </message>
    <message id="LanguageIntl.play">
        <source>Play</source>
        <extracomment>Screen-reader name of the video's play button.</extracomment>
        <translation>Reproducir</translation>
    </message>
    <message id="LanguageIntl.pause">
        <source>Pause</source>
        <extracomment>Screen-reader name of the video's pause button.</extracomment>
        <translation>Pausar</translation>
    </message>
    <message id="LanguageIntl.seek">
        <source>Seek</source>
        <extracomment>Screen-reader name of the video's position slider.</extracomment>
        <translation>Posición de reproducción</translation>
    </message>
    <message id="LanguageIntl.photo">
        <source>Photo</source>
        <extracomment>Screen-reader description of a photo tile in the album.</extracomment>
        <translation>Foto</translation>
    </message>
    <message id="LanguageIntl.video">
        <source>Video</source>
        <extracomment>Screen-reader description of a video tile in the album.</extracomment>
        <translation>Vídeo</translation>
    </message>
    <message id="LanguageIntl.noRoomToRecord">
        <source>Not enough space to record: %1 MB free in %2</source>
        <extracomment>A recording refused for want of disk space; %1 is the free space in MB, %2 the folder.</extracomment>
        <translation>Espacio insuficiente para grabar: %1 MB libres en %2</translation>
    </message>
    <message id="LanguageIntl.mediaFolderNotWritable">
        <source>The media folder cannot be written: %1</source>
        <extracomment>A capture refused because the media folder (%1) cannot be written.</extracomment>
        <translation>No se puede escribir en la carpeta de medios: %1</translation>
    </message>
    <message id="LanguageIntl.cameraGone">
        <source>The camera is no longer connected</source>
        <extracomment>A capture that failed because the camera went away.</extracomment>
        <translation>La cámara ya no está conectada</translation>
    </message>
    <message id="LanguageIntl.savedAtCameraSize">
        <source>Saved at the camera's size: ffmpeg was not found</source>
        <extracomment>A recording kept at the camera's frame size because ffmpeg, which scales and crops it, is missing.</extracomment>
        <translation>Guardado al tamaño de la cámara: no se encontró ffmpeg</translation>
    </message>
    <message id="LanguageIntl.cameraControls">
        <source>Camera controls</source>
        <extracomment>The settings entry that opens the panel of the camera's picture controls.</extracomment>
        <translation>Controles de la cámara</translation>
    </message>
    <message id="LanguageIntl.closeCameraControls">
        <source>Close camera controls</source>
        <extracomment>What screen readers call the button that closes the camera controls panel.</extracomment>
        <translation>Cerrar controles de la cámara</translation>
    </message>
    <message id="LanguageIntl.controlAutoExposure">
        <source>Automatic exposure</source>
        <extracomment>Switch: the camera sets the exposure itself.</extracomment>
        <translation>Exposición automática</translation>
    </message>
    <message id="LanguageIntl.controlExposure">
        <source>Exposure</source>
        <extracomment>Slider: the exposure time set by hand.</extracomment>
        <translation>Exposición</translation>
    </message>
    <message id="LanguageIntl.controlAutoFocus">
        <source>Autofocus</source>
        <extracomment>Switch: the camera focuses by itself.</extracomment>
        <translation>Enfoque automático</translation>
    </message>
    <message id="LanguageIntl.controlFocus">
        <source>Focus</source>
        <extracomment>Slider: the focus distance set by hand.</extracomment>
        <translation>Enfoque</translation>
    </message>
    <message id="LanguageIntl.controlAutoWhiteBalance">
        <source>Automatic white balance</source>
        <extracomment>Switch: the camera sets the white balance itself.</extracomment>
        <translation>Balance de blancos automático</translation>
    </message>
    <message id="LanguageIntl.controlWhiteBalance">
        <source>White balance</source>
        <extracomment>Slider: the white balance as a colour temperature in kelvin.</extracomment>
        <translation>Balance de blancos</translation>
    </message>
    <message id="LanguageIntl.controlBrightness">
        <source>Brightness</source>
        <translation>Brillo</translation>
    </message>
    <message id="LanguageIntl.controlContrast">
        <source>Contrast</source>
        <translation>Contraste</translation>
    </message>
    <message id="LanguageIntl.controlSaturation">
        <source>Saturation</source>
        <translation>Saturación</translation>
    </message>
    <message id="LanguageIntl.controlSharpness">
        <source>Sharpness</source>
        <translation>Nitidez</translation>
    </message>
    <message id="LanguageIntl.controlGain">
        <source>Gain</source>
        <extracomment>The sensor's amplification.</extracomment>
        <translation>Ganancia</translation>
    </message>
    <message id="LanguageIntl.controlPowerLine">
        <source>Power-line frequency</source>
        <extracomment>The mains frequency the camera avoids flicker at.</extracomment>
        <translation>Frecuencia de la red eléctrica</translation>
    </message>
    <message id="LanguageIntl.powerLineOff">
        <source>Off</source>
        <extracomment>Power-line frequency: no flicker filter.</extracomment>
        <translation>Desactivado</translation>
    </message>
    <message id="LanguageIntl.powerLineHertz">
        <source>%1 Hz</source>
        <extracomment>Power-line frequency; %1: 50 or 60.</extracomment>
        <translation>%1 Hz</translation>
    </message>
    <message id="LanguageIntl.powerLineAuto">
        <source>Automatic</source>
        <extracomment>Power-line frequency chosen by the camera.</extracomment>
        <translation>Automático</translation>
    </message>
    <message id="LanguageIntl.kelvinValue">
        <source>%1 K</source>
        <extracomment>A colour temperature; %1: the number of kelvin.</extracomment>
        <translation>%1 K</translation>
    </message>
    <message id="LanguageIntl.resetControls">
        <source>Reset to camera defaults</source>
        <translation>Valores de la cámara</translation>
    </message>
    <message id="LanguageIntl.noCameraControls">
        <source>This camera has no controls to adjust</source>
        <translation>Esta cámara no tiene controles ajustables</translation>
    </message>
    <message id="LanguageIntl.controlRefused">
        <source>The camera did not accept the %1 setting</source>
        <extracomment>%1: the control's name.</extracomment>
        <translation>La cámara no aceptó el ajuste de %1</translation>
    </message>
    <message id="AppToastIntl.cancel">
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message id="AppToastIntl.confirm">
        <source>Confirm</source>
        <translation>Confirmar</translation>
    </message>
    <message id="AppToastIntl.sure">
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message id="AppToastIntl.loading">
        <source>Loading</source>
        <translation>Cargando</translation>
    </message>
    <message id="AppToastIntl.success">
        <source>Success</source>
        <translation>Éxito</translation>
    </message>
    <message id="AppToastIntl.error">
        <source>Error</source>
        <translation>Error</translation>
    </message>
    <message id="AppToastIntl.warning">
        <source>Warning</source>
        <translation>Advertencia</translation>
    </message>
    <message id="AppToastIntl.info">
        <source>Info</source>
        <translation>Info</translation>
    </message>
    <message id="AppToastIntl.modify">
        <source>Modify</source>
        <translation>Modificar</translation>
    </message>
    <message id="AppToastIntl.enter">
        <source>Enter</source>
        <translation>Ingresar</translation>
    </message>
</context>
</TS>
