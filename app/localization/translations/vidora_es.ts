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
