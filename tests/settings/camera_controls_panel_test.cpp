// The camera controls panel's rows over the controls service: one row per control in
// panel order, rows kept in place while values change (a slider being dragged keeps its
// row), manual values inactive while their automatic mode is on, and no rows once the
// camera is gone.

#include "event_loop.h"
#include "one_camera_devices.h"

#include "devices/camera_controls_service.h"
#include "platform/preference_store.h"
#include "settings/camera_controls_panel.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vidora;
using camera::ControlId;
using camera::ControlInfo;
using camera::ControlKind;
using vidora::test::spinUntil;

namespace {

class CameraControlsPanelTest : public ::testing::Test, protected test::OneCameraDevices
{
protected:
    CameraControlsPanelTest()
    {
        backend.controls.initial = {
            {ControlId::autoExposure, ControlKind::toggle, 0, 1, 1, 1, 1, {}},
            {ControlId::exposure, ControlKind::range, 3, 2047, 1, 250, 250, {}},
            {ControlId::brightness, ControlKind::range, 0, 255, 1, 128, 128, {}},
            {ControlId::powerLineFrequency, ControlKind::choice, 0, 3, 1, 2, 2, {0, 1, 2, 3}},
        };
        session().cameraOwner().setLingerMs(0);
        store = PreferenceStore::openFile(dir.path() + "/prefs.ini", PreferenceStore::Reporting::quiet);
        service.setStore(store.get());
        panel.setService(&service);
        manager.onInit();
        EXPECT_TRUE(spinUntil([&] { return !manager.currentCameraId().isEmpty(); }));
    }
    ~CameraControlsPanelTest() override
    {
        session().cameraOwner().withdraw(&viewer);
        spinUntil([&] { return session().cameraOwner().state() == camera::CameraOwner::State::Closed; }, 2000);
    }
    void stream()
    {
        camera::CameraOwner &owner = session().cameraOwner();
        owner.request(&viewer, manager.currentCameraId(), camera::PictureResolution::High, nullptr);
        ASSERT_TRUE(spinUntil([&] { return owner.controller() != nullptr; }));
        Q_EMIT owner.controller()->initialised(QSize(1280, 720));
        ASSERT_TRUE(spinUntil([&] { return panel.available(); }));
    }
    QVariant role(int row, CameraControlsPanelController::Role r) const { return panel.data(panel.index(row), r); }

    QTemporaryDir dir;
    QObject viewer;
    std::unique_ptr<PreferenceStore> store;
    CameraControlsService service{manager};
    CameraControlsPanelController panel;
};

TEST_F(CameraControlsPanelTest, RowsFollowTheCameraAndStayInPlaceWhileValuesChange)
{
    EXPECT_FALSE(panel.available());
    EXPECT_EQ(panel.rowCount(), 0);
    stream();
    ASSERT_EQ(panel.rowCount(), 4);
    using R = CameraControlsPanelController;
    EXPECT_EQ(role(0, R::NameRole), "autoExposure");
    EXPECT_EQ(role(0, R::KindRole), "toggle");
    EXPECT_EQ(role(1, R::LabelKeyRole), "LanguageIntl.controlExposure");
    EXPECT_EQ(role(1, R::MinimumRole), 3);
    EXPECT_EQ(role(1, R::MaximumRole), 2047);
    EXPECT_EQ(role(3, R::KindRole), "choice");
    EXPECT_EQ(role(3, R::ChoicesRole).toList(), (QVariantList{0, 1, 2, 3}));
    // The manual exposure is out of reach while the exposure is automatic.
    EXPECT_FALSE(role(1, R::ActiveRole).toBool());
    EXPECT_TRUE(role(2, R::ActiveRole).toBool());

    QSignalSpy resets(&panel, &QAbstractItemModel::modelReset);
    QSignalSpy changes(&panel, &QAbstractItemModel::dataChanged);
    panel.setValue(QStringLiteral("brightness"), 200);
    EXPECT_EQ(role(2, R::ValueRole), 200);
    panel.setValue(QStringLiteral("autoExposure"), 0);
    EXPECT_TRUE(role(1, R::ActiveRole).toBool());
    panel.setValue(QStringLiteral("exposure"), 900);
    panel.setValue(QStringLiteral("powerLineFrequency"), 1);
    EXPECT_EQ(role(1, R::ValueRole), 900);
    EXPECT_EQ(role(3, R::ValueRole), 1);
    EXPECT_EQ(resets.size(), 0);
    EXPECT_GE(changes.size(), 4);
    // The same value again, or a name the camera lacks, reaches no device.
    const auto writes = backend.controls.writes.size();
    panel.setValue(QStringLiteral("brightness"), 200);
    panel.setValue(QStringLiteral("gain"), 3);
    panel.setValue(QStringLiteral("nonsense"), 3);
    EXPECT_EQ(backend.controls.writes.size(), writes);

    panel.reset();
    EXPECT_EQ(role(2, R::ValueRole), 128);
    EXPECT_EQ(role(0, R::ValueRole), 1);
    EXPECT_EQ(resets.size(), 0);

    QSignalSpy available(&panel, &CameraControlsPanelController::availableChanged);
    session().cameraOwner().withdraw(&viewer);
    ASSERT_TRUE(spinUntil([&] { return !panel.available(); }));
    EXPECT_EQ(panel.rowCount(), 0);
    EXPECT_EQ(available.size(), 1);
}

} // namespace
