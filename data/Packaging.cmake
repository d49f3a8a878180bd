# `make package`: a Debian package of the installation, its library dependencies found by
# dpkg-shlibdeps from the binary itself.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orbisk)
set(CPACK_PACKAGE_VENDOR Tamarholt)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "screen magnifier for X11, pixel for pixel")
set(CPACK_PACKAGE_DESCRIPTION
    "Orbisk shows the screen around a focus point in one window, enlarged 1 to 16\n"
    "times, each screen pixel a sharp square. Drag from the window to anywhere on\n"
    "the screen, step the factor with the scroll bar, the + and - keys or the\n"
    "wheel, and walk the focus point with the arrow keys. Grid lines, auto update\n"
    "and a copy to the clipboard are at hand.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Tamarholt <orbisk@example.com>")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://www.example.com/orbisk)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The About box's link and F1 go through the desktop's opener.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS xdg-utils)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
include(CPack)
