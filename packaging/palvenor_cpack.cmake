# The Debian package. Its dependencies are those dpkg-shlibdeps finds in the
# programs plus what the window loads at run time, which no linker sees.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME palvenor)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${PALVENOR_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "collects the public listings of registered patent attorneys into CSV")
set(CPACK_PACKAGE_DESCRIPTION
  "Palvenor walks the public directory of registered patent attorneys area by
area (53 areas of Japan) and writes one Shift_JIS CSV record per attorney,
one request at a time with a pause after every page.
It comes as a Qt window (palvenor), a command-line program on the same
engine (palvenor-cli) and a stand-in directory site for trying both
(palvenor-standin).")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The platform plugins that draw the window, the face it is laid out for and
# the Japanese texts of Qt's own dialogs.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, fonts-ipafont-gothic, qt6-translations-l10n")
# Opens the saved file with the desktop's program for CSV; loads the
# completion of palvenor-cli into interactive shells, which do not read
# /usr/share/bash-completion/completions on their own.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, bash-completion")
include(CPack)
