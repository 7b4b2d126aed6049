# The Debian package: `cpack -G DEB` in the build tree writes
# ksvsave_<version>_<architecture>.deb from the install rules of Install.cmake.
#
# The shared libraries the program links (Qt, and whatever else it links)
# become dependencies through dpkg-shlibdeps. What the program only loads or
# starts at run time is named by hand: the Qt platform plugins for its window,
# the fonts the report is laid out with, xdg-utils for opening documents and
# handing the report e-mail over, and the certificates for the update server.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ksvsave)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Kestrova")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Kestrova Energy Saving Estimator")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "KSVSAVE developers <ksvsave@kestrova.com>")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://www.kestrova.com")
# The synopsis is CPACK_PACKAGE_DESCRIPTION_SUMMARY; CPack indents these
# lines and marks the empty one as a paragraph break.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Estimates the yearly energy saving and the payback time of a Kestrova
car-wash dryer controller for a customer's dryer, prints a two-page report,
exports or e-mails it, and keeps each estimation as a .KSVProj project file.

The command-line mode (ksvsave --calc FILE) prints the results of a project
file without a window.")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, fonts-liberation2, xdg-utils, ca-certificates")

include(CPack)
