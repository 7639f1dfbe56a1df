# The Debian package: `cpack -G DEB` in the build directory (scripts/package) packs
# what `cmake --install` puts under /usr. The libraries the files link against become
# dependencies through dpkg-shlibdeps; what is loaded at run time by name (QML modules,
# Qt and GStreamer plug-ins) is listed by hand.

set(CPACK_PACKAGE_NAME "vidora")
set(CPACK_PACKAGE_VENDOR "The Vidora developers")
set(CPACK_PACKAGE_CONTACT "The Vidora developers <dev@vidora.app>")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "capture station for USB cameras")
set(CPACK_PACKAGE_DESCRIPTION
  "Vidora shows a live preview of a USB camera, takes photos (PNG) and records videos (MP4), \
and keeps them in an album with a viewer. It follows cameras being plugged in and unplugged.")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR "DEB")
set(CPACK_SOURCE_GENERATOR "")

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "video")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://vidora.app/")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The plug-in and channel libraries are private: dpkg-shlibdeps finds them in the package.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS "${CPACK_PACKAGING_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/vidora")
set(CPACK_DEBIAN_PACKAGE_DEPENDS "\
qml6-module-qtqml, qml6-module-qtqml-workerscript, qml6-module-qtqml-models, qml6-module-qtquick, \
qml6-module-qtquick-window, qml6-module-qtquick-controls, qml6-module-qtquick-templates, \
qml6-module-qtquick-layouts, qml6-module-qtquick-dialogs, qml6-module-qtmultimedia, \
qt6-qpa-plugins, libqt6svg6, \
gstreamer1.0-plugins-base, gstreamer1.0-plugins-good, gstreamer1.0-plugins-bad, gstreamer1.0-plugins-ugly, \
gstreamer1.0-libav, gstreamer1.0-gl")
# Square and 4:3 record resolutions are post-processed by ffmpeg when it is installed.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "ffmpeg, qt6-wayland")

include(CPack)
