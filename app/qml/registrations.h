#pragma once

// QML names of the C++ types of the subsystem libraries. The types stay free of QML
// macros so that the libraries build and test without the QML module.

#include "home/home_controller.h"
#include "core/app_shell.h"
#include "core/design_canvas.h"
#include "core/landing_controller.h"
#include "core/navigator.h"
#include "core/overlay_service.h"
#include "core/tap_gate.h"
#include "core/theme.h"
#include "devices/camera_session.h"
#include "devices/device_services.h"
#include "devices/devices_manager.h"
#include "localization/localization.h"
#include "media/album_controller.h"
#include "media/media_viewer_controller.h"
#include "platform/camera/camera_view.h"
#include "settings/camera_controls_panel.h"
#include "settings/selection_pops.h"
#include "settings/setting_controller.h"

#include <QtQml/qqml.h>

namespace vidora::qml {

struct NavigatorForeign {
    Q_GADGET
    QML_FOREIGN(vidora::Navigator)
    QML_NAMED_ELEMENT(Navigator)
    QML_SINGLETON
public:
    static vidora::Navigator *create(QQmlEngine *e, QJSEngine *j) { return vidora::Navigator::create(e, j); }
};

struct AppShellForeign {
    Q_GADGET
    QML_FOREIGN(vidora::AppShell)
    QML_NAMED_ELEMENT(AppShell)
    QML_SINGLETON
public:
    static vidora::AppShell *create(QQmlEngine *e, QJSEngine *j) { return vidora::AppShell::create(e, j); }
};

struct DesignCanvasForeign {
    Q_GADGET
    QML_FOREIGN(vidora::DesignCanvas)
    QML_NAMED_ELEMENT(DesignCanvas)
    QML_SINGLETON
public:
    static vidora::DesignCanvas *create(QQmlEngine *e, QJSEngine *j) { return vidora::DesignCanvas::create(e, j); }
};

struct ThemeForeign {
    Q_GADGET
    QML_FOREIGN(vidora::Theme)
    QML_NAMED_ELEMENT(Theme)
    QML_SINGLETON
public:
    static vidora::Theme *create(QQmlEngine *e, QJSEngine *j) { return vidora::Theme::create(e, j); }
};

struct OverlayForeign {
    Q_GADGET
    QML_FOREIGN(vidora::OverlayService)
    QML_NAMED_ELEMENT(Overlay)
    QML_SINGLETON
public:
    static vidora::OverlayService *create(QQmlEngine *e, QJSEngine *j) { return vidora::OverlayService::create(e, j); }
};

struct TapGateForeign {
    Q_GADGET
    QML_FOREIGN(vidora::TapGate)
    QML_NAMED_ELEMENT(TapGate)
    QML_SINGLETON
public:
    static vidora::TapGate *create(QQmlEngine *e, QJSEngine *j) { return vidora::TapGate::create(e, j); }
};

struct NotificationModelForeign {
    Q_GADGET
    QML_FOREIGN(vidora::NotificationModel)
    QML_ANONYMOUS
};

struct DialogModelForeign {
    Q_GADGET
    QML_FOREIGN(vidora::DialogModel)
    QML_ANONYMOUS
};

struct LocalizationForeign {
    Q_GADGET
    QML_FOREIGN(vidora::Localization)
    QML_NAMED_ELEMENT(Localization)
    QML_SINGLETON
public:
    static vidora::Localization *create(QQmlEngine *e, QJSEngine *j) { return vidora::Localization::create(e, j); }
};

struct DevicesManagerForeign {
    Q_GADGET
    QML_FOREIGN(vidora::DevicesManager)
    QML_NAMED_ELEMENT(DevicesManager)
    QML_SINGLETON
public:
    static vidora::DevicesManager *create(QQmlEngine *e, QJSEngine *j)
    {
        return vidora::DeviceServices::createDevicesManager(e, j);
    }
};

struct CameraSessionForeign {
    Q_GADGET
    QML_FOREIGN(vidora::CameraSession)
    QML_NAMED_ELEMENT(CameraSession)
    QML_SINGLETON
public:
    static vidora::CameraSession *create(QQmlEngine *e, QJSEngine *j)
    {
        return vidora::DeviceServices::createCameraSession(e, j);
    }
};

// The home page's controller (photo delay, countdown and photo so far).
struct HomeControllerForeign {
    Q_GADGET
    QML_FOREIGN(vidora::HomeController)
    QML_NAMED_ELEMENT(HomeController)
};

// The settings screen's controller (camera and record resolutions).
struct SettingControllerForeign {
    Q_GADGET
    QML_FOREIGN(vidora::SettingController)
    QML_NAMED_ELEMENT(SettingController)
};

// The settings screen's camera controls panel (its rows, values and reset).
struct CameraControlsPanelControllerForeign {
    Q_GADGET
    QML_FOREIGN(vidora::CameraControlsPanelController)
    QML_NAMED_ELEMENT(CameraControlsPanelController)
};

// The album screen's controller (media list, selection, delete, share, export).
struct AlbumControllerForeign {
    Q_GADGET
    QML_FOREIGN(vidora::AlbumController)
    QML_NAMED_ELEMENT(AlbumController)
};

struct AlbumListModelForeign {
    Q_GADGET
    QML_FOREIGN(vidora::AlbumListModel)
    QML_ANONYMOUS
};

// The selection pop-ups: their row models and the placement and texts helper.
struct SelectionPopsForeign {
    Q_GADGET
    QML_FOREIGN(vidora::SelectionPopsHelper)
    QML_NAMED_ELEMENT(SelectionPops)
    QML_SINGLETON
public:
    static vidora::SelectionPopsHelper *create(QQmlEngine *e, QJSEngine *j)
    {
        return vidora::SelectionPopsHelper::create(e, j);
    }
};

struct SelectionListModelForeign {
    Q_GADGET
    QML_FOREIGN(vidora::SelectionListModel)
    QML_ANONYMOUS
};

struct RecordSelectionModelForeign {
    Q_GADGET
    QML_FOREIGN(vidora::RecordSelectionModel)
    QML_NAMED_ELEMENT(RecordSelectionModel)
};

struct ResolutionSelectionModelForeign {
    Q_GADGET
    QML_FOREIGN(vidora::ResolutionSelectionModel)
    QML_NAMED_ELEMENT(ResolutionSelectionModel)
};

struct DeviceSelectionModelForeign {
    Q_GADGET
    QML_FOREIGN(vidora::DeviceSelectionModel)
    QML_NAMED_ELEMENT(DeviceSelectionModel)
};

// The media viewer's controller, the zoom link to its image view and its video player.
struct MediaViewerControllerForeign {
    Q_GADGET
    QML_FOREIGN(vidora::MediaViewerController)
    QML_NAMED_ELEMENT(MediaViewerController)
};

struct ZoomControllerForeign {
    Q_GADGET
    QML_FOREIGN(vidora::ZoomController)
    QML_NAMED_ELEMENT(ZoomController)
    QML_UNCREATABLE("owned by MediaViewerController")
};

struct VideoPlayerForeign {
    Q_GADGET
    QML_FOREIGN(vidora::VideoPlayer)
    QML_NAMED_ELEMENT(VideoPlayer)
    QML_UNCREATABLE("made by MediaViewerController")
};

struct LandingControllerForeign {
    Q_GADGET
    QML_FOREIGN(vidora::LandingController)
    QML_NAMED_ELEMENT(LandingController)
};

// The camera component: `CameraView` behind CameraPreview.qml, the camera owner it asks
// (the session's), the open camera's controller, and the presets as `Camera.High` etc.
struct CameraViewForeign {
    Q_GADGET
    QML_FOREIGN(vidora::camera::CameraView)
    QML_NAMED_ELEMENT(CameraView)
};

struct CameraOwnerForeign {
    Q_GADGET
    QML_FOREIGN(vidora::camera::CameraOwner)
    QML_ANONYMOUS
};

struct CameraControllerForeign {
    Q_GADGET
    QML_FOREIGN(vidora::camera::CameraController)
    QML_ANONYMOUS
};

namespace CameraForeign {
Q_NAMESPACE
QML_FOREIGN_NAMESPACE(vidora::camera)
QML_NAMED_ELEMENT(Camera)
} // namespace CameraForeign

} // namespace vidora::qml
