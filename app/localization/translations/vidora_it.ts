<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="it" sourcelanguage="en">
<context>
    <name></name>
    <message id="LanguageIntl.cancel">
        <source>Cancel</source>
        <translation>Annulla</translation>
    </message>
    <message id="LanguageIntl.confirm">
        <source>Confirm</source>
        <translation>Conferma</translation>
    </message>
    <message id="LanguageIntl.camera">
        <source>Camera</source>
        <translation>Fotocamera</translation>
    </message>
    <message id="LanguageIntl.setting">
        <source>Setting</source>
        <translation>Impostazioni</translation>
    </message>
    <message id="LanguageIntl.album">
        <source>Album</source>
        <translation>Album</translation>
    </message>
    <message id="LanguageIntl.deviceNotConnected">
        <source>Device not connected</source>
        <translation>Dispositivo non connesso</translation>
    </message>
    <message id="LanguageIntl.cameraName">
        <source>Camera Name</source>
        <translation>Nome fotocamera</translation>
    </message>
    <message id="LanguageIntl.cameraSetting">
        <source>Camera Setting</source>
        <translation>Impostazioni fotocamera</translation>
    </message>
    <message id="LanguageIntl.resolution">
        <source>Resolution</source>
        <translation>Risoluzione</translation>
    </message>
    <message id="LanguageIntl.preview">
        <source>Preview</source>
        <translation>Anteprima</translation>
    </message>
    <message id="LanguageIntl.videoSetting">
        <source>Video Setting</source>
        <translation>Impostazioni video</translation>
    </message>
    <message id="LanguageIntl.about">
        <source>About</source>
        <translation>Informazioni</translation>
    </message>
    <message id="LanguageIntl.copyright">
        <source>© 2026 Vidora. All rights reserved.</source>
        <extracomment>Rights notice of the about card.</extracomment>
        <translation>© 2026 Vidora. Tutti i diritti riservati.</translation>
    </message>
    <message id="LanguageIntl.appName">
        <source>Vidora</source>
        <translation>Vidora</translation>
    </message>
    <message id="LanguageIntl.success">
        <source>Success</source>
        <translation>Successo</translation>
    </message>
    <message id="LanguageIntl.deleteFileSuccess">
        <source>Delete file success</source>
        <translation>File eliminato con successo</translation>
    </message>
    <message id="LanguageIntl.fail">
        <source>Fail</source>
        <translation>Fallito</translation>
    </message>
    <message id="LanguageIntl.directoryNotExist">
        <source>Directory does not exist</source>
        <translation>La directory non esiste</translation>
    </message>
    <message id="LanguageIntl.openDirectoryFail">
        <source>Open directory failed</source>
        <translation>Apertura della directory fallita</translation>
    </message>
    <message id="LanguageIntl.noMediaFiles">
        <source>No media files in the directory</source>
        <translation>Nessun file multimediale</translation>
    </message>
    <message id="LanguageIntl.loadMediaFilesFail">
        <source>Load media files failed</source>
        <translation>Caricamento file multimediali fallito</translation>
    </message>
    <message id="LanguageIntl.deleteMediaFilesFail">
        <source>Delete media files failed</source>
        <translation>Eliminazione file multimediali fallita</translation>
    </message>
    <message id="LanguageIntl.deleteFileFail">
        <source>Delete file failed</source>
        <translation>Eliminazione file fallita</translation>
    </message>
    <message id="LanguageIntl.notSupportOpenDirectory">
        <source>Current platform does not support opening directory</source>
        <translation>La piattaforma attuale non supporta l'apertura della directory</translation>
    </message>
    <message id="LanguageIntl.prompt">
        <source>Prompt</source>
        <translation>Richiesta</translation>
    </message>
    <message id="LanguageIntl.selectFile">
        <source>Select file</source>
        <translation>Seleziona file</translation>
    </message>
    <message id="LanguageIntl.confirmDelete">
        <source>Confirm delete</source>
        <translation>Conferma eliminazione</translation>
    </message>
    <message id="LanguageIntl.confirmDeleteText">
        <source>Are you sure you want to delete the selected files?
Deletion cannot be undone!</source>
        <extracomment>Two lines: the question, a line feed, then the warning.</extracomment>
        <translation>Sei sicuro di voler eliminare i file selezionati?
Questa operazione non può essere annullata!</translation>
    </message>
    <message id="LanguageIntl.shareMediaFiles">
        <source>Share media files</source>
        <translation>Condividi file multimediali</translation>
    </message>
    <message id="LanguageIntl.shareMediaFilesSuccess">
        <source>Share media files success</source>
        <translation>Condivisione riuscita</translation>
    </message>
    <message id="LanguageIntl.unknownError">
        <source>Unknown error</source>
        <translation>Errore sconosciuto</translation>
    </message>
    <message id="LanguageIntl.copySuccess">
        <source>Copy success</source>
        <translation>Copia riuscita</translation>
    </message>
    <message id="LanguageIntl.photoLib">
        <source>Album</source>
        <translation>Album fotografico</translation>
    </message>
    <message id="LanguageIntl.countPhotos">
        <source> photo(s)</source>
        <extracomment>Appended to a number, as in "3 photo(s)". Keep the leading space where the language separates the number from the word.</extracomment>
        <translation> foto</translation>
    </message>
    <message id="LanguageIntl.countVideos">
        <source> video(s)</source>
        <extracomment>Appended to a number, as in "2 video(s)". Keep the leading space where the language separates the number from the word.</extracomment>
        <translation> video</translation>
    </message>
    <message id="LanguageIntl.selected">
        <source>Selected</source>
        <translation>Selezionato</translation>
    </message>
    <message id="LanguageIntl.refresh">
        <source>Refresh</source>
        <translation>Aggiorna</translation>
    </message>
    <message id="LanguageIntl.firstFile">
        <source>First file</source>
        <translation>Primo file</translation>
    </message>
    <message id="LanguageIntl.lastFile">
        <source>Last file</source>
        <translation>Ultimo file</translation>
    </message>
    <message id="LanguageIntl.noMediaFilesInDirectory">
        <source>No media files in the directory</source>
        <translation>Nessun file multimediale nella directory</translation>
    </message>
    <message id="LanguageIntl.noDevice">
        <source>No device</source>
        <translation>Nessun dispositivo</translation>
    </message>
    <message id="LanguageIntl.cameraAtUsbPort">
        <source>%1 (USB port %2)</source>
        <translation>%1 (porta USB %2)</translation>
    </message>
    <message id="LanguageIntl.recordSuccessSaving">
        <source>Saving...</source>
        <translation>Salvataggio...</translation>
    </message>
    <message id="LanguageIntl.pleaseInsertDevice">
        <source>Please insert the device first!</source>
        <translation>Inserisci prima il dispositivo!</translation>
    </message>
    <message id="LanguageIntl.recordingInProgress">
        <source>Recording in progress, please stop first!</source>
        <translation>Registrazione in corso, fermala prima!</translation>
    </message>
    <message id="LanguageIntl.maxRecordingDurationReached">
        <source>Maximum recording duration reached, recording stopped automatically.</source>
        <translation>Durata massima di registrazione raggiunta, arresto automatico.</translation>
    </message>
    <message id="LanguageIntl.deviceInitializing">
        <source>Device initializing...</source>
        <translation>Inizializzazione dispositivo...</translation>
    </message>
    <message id="LanguageIntl.unsupportedDevice">
        <source>Unsupported device</source>
        <translation>Dispositivo non supportato</translation>
    </message>
    <message id="LanguageIntl.appVersion">
        <source>App Version</source>
        <translation>Versione app</translation>
    </message>
    <message id="LanguageIntl.delayInProgress">
        <source>Delay photo in progress, cannot start recording</source>
        <translation>Foto in ritardo in corso, impossibile avviare la registrazione</translation>
    </message>
    <message id="LanguageIntl.cameraInUse">
        <source>The camera is in use by another program</source>
        <translation>La fotocamera è in uso da parte di un altro programma</translation>
    </message>
    <message id="LanguageIntl.previewStartsWhenFree">
        <source>The preview starts as soon as it is free</source>
        <translation>L'anteprima partirà non appena sarà libera</translation>
    </message>
    <message id="LanguageIntl.takePhoto">
        <source>Take photo</source>
        <extracomment>Screen-reader name of the photo button.</extracomment>
        <translation>Scatta foto</translation>
    </message>
    <message id="LanguageIntl.record">
        <source>Record</source>
        <extracomment>Screen-reader name of the record button while not recording.</extracomment>
        <translation>Registra</translation>
    </message>
    <message id="LanguageIntl.stopRecording">
        <source>Stop recording</source>
        <extracomment>Screen-reader name of the record button while recording.</extracomment>
        <translation>Interrompi registrazione</translation>
    </message>
    <message id="LanguageIntl.photoDelayOff">
        <source>Photo delay: off</source>
        <extracomment>Screen-reader name of the delay button, no delay.</extracomment>
        <translation>Ritardo foto: disattivato</translation>
    </message>
    <message id="LanguageIntl.photoDelaySeconds">
        <source>Photo delay: %1 s</source>
        <extracomment>Screen-reader name of the delay button; %1 is the delay in seconds.</extracomment>
        <translation>Ritardo foto: %1 s</translation>
    </message>
    <message id="LanguageIntl.zoomLevel">
        <source>Zoom %1</source>
        <extracomment>Screen-reader name of the zoom button; %1 is the zoom shown on it (1X, 2X, 3X).</extracomment>
        <translation>Ingrandimento %1</translation>
    </message>
    <message id="LanguageIntl.back">
        <source>Back</source>
        <extracomment>Screen-reader name of the back buttons.</extracomment>
        <translation>Indietro</translation>
    </message>
    <message id="LanguageIntl.deleteItem">
        <source>Delete</source>
        <extracomment>Screen-reader name of the viewer's delete button.</extracomment>
        <translation>Elimina</translation>
    </message>
    <message id="LanguageIntl.showInFileManager">
        <source>Show in file manager</source>
        <extracomment>Screen-reader name of the viewer's share button.</extracomment>
        <translation>Mostra nel gestore dei file</translation>
    </message>
    <message id="LanguageIntl.exportItems">
        <source>Export</source>
        <extracomment>Screen-reader name of the export buttons.</extracomment>
        <translation>Esporta</translation>
    </message>
    <message id="LanguageIntl.rotate">
        <source>Rotate</source>
        <extracomment>Screen-reader name of the viewer's rotate button.</extracomment>
        <translation>Ruota</translation>
    </message>
    <message id="LanguageIntl.zoomOut">
        <source>Zoom out</source>
        <extracomment>Screen-reader name of the viewer's zoom-out button.</extracomment>
        <translation>Riduci</translation>
    </message>
    <message id="LanguageIntl.zoomIn">
        <source>Zoom in</source>
        <extracomment>Screen-reader name of the viewer's zoom-in button.</extracomment>
        <translation>Ingrandisci</translation>
    </message>
    <message id="LanguageIntl.actualSize">
        <source>Actual size</source>
        <extracomment>Screen-reader name of the viewer's 100 % button.</extracomment>
        <translation>Dimensioni reali</translation>
    </message>
    <message id="LanguageIntl.fullscreen">
        <source>Fullscreen</source>
        <extracomment>Screen-reader name of the viewer's fullscreen button.</extracomment>
        <translation>Schermo intero</translation>
    </message>
    <message id="LanguageIntl.exitFullscreen">
        <source>Exit fullscreen</source>
        <extracomment>Screen-reader name of the button that leaves fullscreen.</extracomment>
        <translation>Esci da schermo intero</translation>
    </message>
    <message id="LanguageIntl.previous">
        <source>Previous</source>
        <extracomment>Screen-reader name of the viewer's previous-item button.</extracomment>
        <translation>Precedente</translation>
    </message>
    <message id="LanguageIntl.next">
        <source>Next</source>
        <extracomment>Screen-reader name of the viewer's next-item button.</extracomment>
        <translation>Successivo</translation>
    </message>
    <message id="LanguageIntl.play">
        <source>Play</source>
        <extracomment>Screen-reader name of the video's play button.</extracomment>
        <translation>Riproduci</translation>
    </message>
    <message id="LanguageIntl.pause">
        <source>Pause</source>
        <extracomment>Screen-reader name of the video's pause button.</extracomment>
        <translation>Metti in pausa</translation>
    </message>
    <message id="LanguageIntl.seek">
        <source>Seek</source>
        <extracomment>Screen-reader name of the video's position slider.</extracomment>
        <translation>Posizione di riproduzione</translation>
    </message>
    <message id="LanguageIntl.photo">
        <source>Photo</source>
        <extracomment>Screen-reader description of a photo tile in the album.</extracomment>
        <translation>Foto</translation>
    </message>
    <message id="LanguageIntl.video">
        <source>Video</source>
        <extracomment>Screen-reader description of a video tile in the album.</extracomment>
        <translation>Video</translation>
    </message>
    <message id="LanguageIntl.noRoomToRecord">
        <source>Not enough space to record: %1 MB free in %2</source>
        <extracomment>A recording refused for want of disk space; %1 is the free space in MB, %2 the folder.</extracomment>
        <translation>Spazio insufficiente per registrare: %1 MB liberi in %2</translation>
    </message>
    <message id="LanguageIntl.mediaFolderNotWritable">
        <source>The media folder cannot be written: %1</source>
        <extracomment>A capture refused because the media folder (%1) cannot be written.</extracomment>
        <translation>Impossibile scrivere nella cartella dei media: %1</translation>
    </message>
    <message id="LanguageIntl.cameraGone">
        <source>The camera is no longer connected</source>
        <extracomment>A capture that failed because the camera went away.</extracomment>
        <translation>La fotocamera non è più collegata</translation>
    </message>
    <message id="LanguageIntl.savedAtCameraSize">
        <source>Saved at the camera's size: ffmpeg was not found</source>
        <extracomment>A recording kept at the camera's frame size because ffmpeg, which scales and crops it, is missing.</extracomment>
        <translation>Salvato alla dimensione della fotocamera: ffmpeg non trovato</translation>
    </message>
    <message id="LanguageIntl.cameraControls">
        <source>Camera controls</source>
        <extracomment>The settings entry that opens the panel of the camera's picture controls.</extracomment>
        <translation>Controlli della fotocamera</translation>
    </message>
    <message id="LanguageIntl.closeCameraControls">
        <source>Close camera controls</source>
        <extracomment>What screen readers call the button that closes the camera controls panel.</extracomment>
        <translation>Chiudi i controlli della fotocamera</translation>
    </message>
    <message id="LanguageIntl.controlAutoExposure">
        <source>Automatic exposure</source>
        <extracomment>Switch: the camera sets the exposure itself.</extracomment>
        <translation>Esposizione automatica</translation>
    </message>
    <message id="LanguageIntl.controlExposure">
        <source>Exposure</source>
        <extracomment>Slider: the exposure time set by hand.</extracomment>
        <translation>Esposizione</translation>
    </message>
    <message id="LanguageIntl.controlAutoFocus">
        <source>Autofocus</source>
        <extracomment>Switch: the camera focuses by itself.</extracomment>
        <translation>Messa a fuoco automatica</translation>
    </message>
    <message id="LanguageIntl.controlFocus">
        <source>Focus</source>
        <extracomment>Slider: the focus distance set by hand.</extracomment>
        <translation>Messa a fuoco</translation>
    </message>
    <message id="LanguageIntl.controlAutoWhiteBalance">
        <source>Automatic white balance</source>
        <extracomment>Switch: the camera sets the white balance itself.</extracomment>
        <translation>Bilanciamento del bianco automatico</translation>
    </message>
    <message id="LanguageIntl.controlWhiteBalance">
        <source>White balance</source>
        <extracomment>Slider: the white balance as a colour temperature in kelvin.</extracomment>
        <translation>Bilanciamento del bianco</translation>
    </message>
    <message id="LanguageIntl.controlBrightness">
        <source>Brightness</source>
        <translation>Luminosità</translation>
    </message>
    <message id="LanguageIntl.controlContrast">
        <source>Contrast</source>
        <translation>Contrasto</translation>
    </message>
    <message id="LanguageIntl.controlSaturation">
        <source>Saturation</source>
        <translation>Saturazione</translation>
    </message>
    <message id="LanguageIntl.controlSharpness">
        <source>Sharpness</source>
        <translation>Nitidezza</translation>
    </message>
    <message id="LanguageIntl.controlGain">
        <source>Gain</source>
        <extracomment>The sensor's amplification.</extracomment>
        <translation>Guadagno</translation>
    </message>
    <message id="LanguageIntl.controlPowerLine">
        <source>Power-line frequency</source>
        <extracomment>The mains frequency the camera avoids flicker at.</extracomment>
        <translation>Frequenza di rete</translation>
    </message>
    <message id="LanguageIntl.powerLineOff">
        <source>Off</source>
        <extracomment>Power-line frequency: no flicker filter.</extracomment>
        <translation>Disattivato</translation>
    </message>
    <message id="LanguageIntl.powerLineHertz">
        <source>%1 Hz</source>
        <extracomment>Power-line frequency; %1: 50 or 60.</extracomment>
        <translation>%1 Hz</translation>
    </message>
    <message id="LanguageIntl.powerLineAuto">
        <source>Automatic</source>
        <extracomment>Power-line frequency chosen by the camera.</extracomment>
        <translation>Automatico</translation>
    </message>
    <message id="LanguageIntl.kelvinValue">
        <source>%1 K</source>
        <extracomment>A colour temperature; %1: the number of kelvin.</extracomment>
        <translation>%1 K</translation>
    </message>
    <message id="LanguageIntl.resetControls">
        <source>Reset to camera defaults</source>
        <translation>Valori della fotocamera</translation>
    </message>
    <message id="LanguageIntl.noCameraControls">
        <source>This camera has no controls to adjust</source>
        <translation>Questa fotocamera non ha controlli regolabili</translation>
    </message>
    <message id="LanguageIntl.controlRefused">
        <source>The camera did not accept the %1 setting</source>
        <extracomment>%1: the control's name.</extracomment>
        <translation>La fotocamera non ha accettato l'impostazione %1</translation>
    </message>
    <message id="AppToastIntl.cancel">
        <source>Cancel</source>
        <translation>Annulla</translation>
    </message>
    <message id="AppToastIntl.confirm">
        <source>Confirm</source>
        <translation>Conferma</translation>
    </message>
    <message id="AppToastIntl.sure">
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message id="AppToastIntl.loading">
        <source>Loading</source>
        <translation>Caricamento</translation>
    </message>
    <message id="AppToastIntl.success">
        <source>Success</source>
        <translation>Successo</translation>
    </message>
    <message id="AppToastIntl.error">
        <source>Error</source>
        <translation>Errore</translation>
    </message>
    <message id="AppToastIntl.warning">
        <source>Warning</source>
        <translation>Avvertenza</translation>
    </message>
    <message id="AppToastIntl.info">
        <source>Info</source>
        <translation>Info</translation>
    </message>
    <message id="AppToastIntl.modify">
        <source>Modify</source>
        <translation>Modificare</translation>
    </message>
    <message id="AppToastIntl.enter">
        <source>Enter</source>
        <translation>Inserire</translation>
    </message>
</context>
</TS>
