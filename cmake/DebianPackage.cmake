# `make package`: a Debian package of what the install rules install, for Debian 12. It depends on
# the runtime libraries only, never on the build packages.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pallvane)
set(CPACK_PACKAGE_VENDOR TAVIK)
set(CPACK_PACKAGE_CONTACT "TAVIK Pallvane developers")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${PROJECT_HOMEPAGE_URL})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY ${PROJECT_DESCRIPTION})
set(CPACK_PACKAGE_DESCRIPTION "Loads up to 30 recordings, aligns them at their task start and \
shows their mean or compares them; exports CSV and SNIRF files and prints. pallvane-export does \
the same without a window.")
# The Qt platform plugins (qt6-qpa-plugins) are only recommended by libqt6gui6, but without them
# the window cannot open. The Japanese texts are drawn in IPA Gothic.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libqt6core6, libqt6gui6, libqt6widgets6, libqt6printsupport6, qt6-qpa-plugins, \
libhdf5-103-1, libstdc++6, libc6, libgcc-s1, fonts-ipafont-gothic")
# Qt's Japanese texts for its dialogs, buttons and context menus; without them they stay English.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")
include(CPack)
