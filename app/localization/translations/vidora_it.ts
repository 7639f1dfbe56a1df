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
