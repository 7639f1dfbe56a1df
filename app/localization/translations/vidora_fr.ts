<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr" sourcelanguage="en">
<context>
    <name></name>
    <message id="LanguageIntl.cancel">
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message id="LanguageIntl.confirm">
        <source>Confirm</source>
        <translation>Confirmer</translation>
    </message>
    <message id="LanguageIntl.camera">
        <source>Camera</source>
        <translation>Caméra</translation>
    </message>
    <message id="LanguageIntl.setting">
        <source>Setting</source>
        <translation>Paramètres</translation>
    </message>
    <message id="LanguageIntl.album">
        <source>Album</source>
        <translation>Album</translation>
    </message>
    <message id="LanguageIntl.deviceNotConnected">
        <source>Device not connected</source>
        <translation>Appareil non connecté</translation>
    </message>
    <message id="LanguageIntl.cameraName">
        <source>Camera Name</source>
        <translation>Nom de la caméra</translation>
    </message>
    <message id="LanguageIntl.cameraSetting">
        <source>Camera Setting</source>
        <translation>Paramètres de la caméra</translation>
    </message>
    <message id="LanguageIntl.resolution">
        <source>Resolution</source>
        <translation>Résolution</translation>
    </message>
    <message id="LanguageIntl.preview">
        <source>Preview</source>
        <translation>Aperçu</translation>
    </message>
    <message id="LanguageIntl.videoSetting">
        <source>Video Setting</source>
        <translation>Paramètres vidéo</translation>
    </message>
    <message id="LanguageIntl.about">
        <source>About</source>
        <translation>À propos</translation>
    </message>
    <message id="LanguageIntl.copyright">
        <source>© 2026 Vidora. All rights reserved.</source>
        <extracomment>Rights notice of the about card.</extracomment>
        <translation>© 2026 Vidora. Tous droits réservés.</translation>
    </message>
    <message id="LanguageIntl.appName">
        <source>Vidora</source>
        <translation>Vidora</translation>
    </message>
    <message id="LanguageIntl.success">
        <source>Success</source>
        <translation>Succès</translation>
    </message>
    <message id="LanguageIntl.deleteFileSuccess">
        <source>Delete file success</source>
        <translation>Fichier supprimé avec succès</translation>
    </message>
    <message id="LanguageIntl.fail">
        <source>Fail</source>
        <translation>Échec</translation>
    </message>
    <message id="LanguageIntl.directoryNotExist">
        <source>Directory does not exist</source>
        <translation>Le répertoire n'existe pas</translation>
    </message>
    <message id="LanguageIntl.openDirectoryFail">
        <source>Open directory failed</source>
        <translation>Échec de l'ouverture du répertoire</translation>
    </message>
    <message id="LanguageIntl.noMediaFiles">
        <source>No media files in the directory</source>
        <translation>Aucun fichier multimédia</translation>
    </message>
    <message id="LanguageIntl.loadMediaFilesFail">
        <source>Load media files failed</source>
        <translation>Échec du chargement des fichiers</translation>
    </message>
    <message id="LanguageIntl.deleteMediaFilesFail">
        <source>Delete media files failed</source>
        <translation>Échec de la suppression des fichiers</translation>
    </message>
    <message id="LanguageIntl.deleteFileFail">
        <source>Delete file failed</source>
        <translation>Échec de la suppression du fichier</translation>
    </message>
    <message id="LanguageIntl.notSupportOpenDirectory">
        <source>Current platform does not support opening directory</source>
        <translation>La plateforme actuelle ne supporte pas l'ouverture du répertoire</translation>
    </message>
    <message id="LanguageIntl.prompt">
        <source>Prompt</source>
        <translation>Invite</translation>
    </message>
    <message id="LanguageIntl.selectFile">
        <source>Select file</source>
        <translation>Sélectionner un fichier</translation>
    </message>
    <message id="LanguageIntl.confirmDelete">
        <source>Confirm delete</source>
        <translation>Confirmer la suppression</translation>
    </message>
    <message id="LanguageIntl.confirmDeleteText">
        <source>Are you sure you want to delete the selected files?
Deletion cannot be undone!</source>
        <extracomment>Two lines: the question, a line feed, then the warning.</extracomment>
        <translation>Êtes-vous sûr de vouloir supprimer les fichiers sélectionnés&#xa0;?
Cette action est irréversible&#xa0;!</translation>
    </message>
    <message id="LanguageIntl.shareMediaFiles">
        <source>Share media files</source>
        <translation>Partager les fichiers</translation>
    </message>
    <message id="LanguageIntl.shareMediaFilesSuccess">
        <source>Share media files success</source>
        <translation>Partage réussi</translation>
    </message>
    <message id="LanguageIntl.unknownError">
        <source>Unknown error</source>
        <translation>Erreur inconnue</translation>
    </message>
    <message id="LanguageIntl.copySuccess">
        <source>Copy success</source>
        <translation>Copie réussie</translation>
    </message>
    <message id="LanguageIntl.photoLib">
        <source>Album</source>
        <translation>Album photo</translation>
    </message>
    <message id="LanguageIntl.countPhotos">
        <source> photo(s)</source>
        <extracomment>Appended to a number, as in "3 photo(s)". Keep the leading space where the language separates the number from the word.</extracomment>
        <translation> photo(s)</translation>
    </message>
    <message id="LanguageIntl.countVideos">
        <source> video(s)</source>
        <extracomment>Appended to a number, as in "2 video(s)". Keep the leading space where the language separates the number from the word.</extracomment>
        <translation> vidéo(s)</translation>
    </message>
    <message id="LanguageIntl.selected">
        <source>Selected</source>
        <translation>Sélectionné</translation>
    </message>
    <message id="LanguageIntl.refresh">
        <source>Refresh</source>
        <translation>Actualiser</translation>
    </message>
    <message id="LanguageIntl.firstFile">
        <source>First file</source>
        <translation>Premier fichier</translation>
    </message>
    <message id="LanguageIntl.lastFile">
        <source>Last file</source>
        <translation>Dernier fichier</translation>
    </message>
    <message id="LanguageIntl.noMediaFilesInDirectory">
        <source>No media files in the directory</source>
        <translation>Aucun fichier multimédia</translation>
    </message>
    <message id="LanguageIntl.noDevice">
        <source>No device</source>
        <translation>Aucun appareil</translation>
    </message>
    <message id="LanguageIntl.cameraAtUsbPort">
        <source>%1 (USB port %2)</source>
        <translation>%1 (port USB %2)</translation>
    </message>
    <message id="LanguageIntl.recordSuccessSaving">
        <source>Saving...</source>
        <translation>Sauvegarde...</translation>
    </message>
    <message id="LanguageIntl.pleaseInsertDevice">
        <source>Please insert the device first!</source>
        <translation>Veuillez d'abord insérer l'appareil&#xa0;!</translation>
    </message>
    <message id="LanguageIntl.recordingInProgress">
        <source>Recording in progress, please stop first!</source>
        <translation>Enregistrement en cours, veuillez d'abord arrêter&#xa0;!</translation>
    </message>
    <message id="LanguageIntl.maxRecordingDurationReached">
        <source>Maximum recording duration reached, recording stopped automatically.</source>
        <translation>Durée d'enregistrement maximale atteinte, arrêt automatique.</translation>
    </message>
    <message id="LanguageIntl.deviceInitializing">
        <source>Device initializing...</source>
        <translation>Initialisation de l'appareil...</translation>
    </message>
    <message id="LanguageIntl.unsupportedDevice">
        <source>Unsupported device</source>
        <translation>Appareil non supporté</translation>
    </message>
    <message id="LanguageIntl.appVersion">
        <source>App Version</source>
        <translation>Version de l'app</translation>
    </message>
    <message id="LanguageIntl.delayInProgress">
        <source>Delay photo in progress, cannot start recording</source>
        <translation>Photo à retardement en cours, impossible de démarrer l'enregistrement</translation>
    </message>
    <message id="LanguageIntl.cameraInUse">
        <source>The camera is in use by another program</source>
        <translation>La caméra est utilisée par un autre programme</translation>
    </message>
    <message id="LanguageIntl.previewStartsWhenFree">
        <source>The preview starts as soon as it is free</source>
        <translation>L'aperçu démarrera dès qu'elle sera libre</translation>
    </message>
    <message id="AppToastIntl.cancel">
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message id="AppToastIntl.confirm">
        <source>Confirm</source>
        <translation>Confirmer</translation>
    </message>
    <message id="AppToastIntl.sure">
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message id="AppToastIntl.loading">
        <source>Loading</source>
        <translation>Chargement</translation>
    </message>
    <message id="AppToastIntl.success">
        <source>Success</source>
        <translation>Succès</translation>
    </message>
    <message id="AppToastIntl.error">
        <source>Error</source>
        <translation>Erreur</translation>
    </message>
    <message id="AppToastIntl.warning">
        <source>Warning</source>
        <translation>Avertissement</translation>
    </message>
    <message id="AppToastIntl.info">
        <source>Info</source>
        <translation>Info</translation>
    </message>
    <message id="AppToastIntl.modify">
        <source>Modify</source>
        <translation>Modifier</translation>
    </message>
    <message id="AppToastIntl.enter">
        <source>Enter</source>
        <translation>Entrer</translation>
    </message>
</context>
</TS>
