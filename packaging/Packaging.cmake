# Installs Mensurio the way a desktop finds it and packs that tree into a Debian package.
include(GNUInstallDirs)

set(MENSURIO_APP_ID io.github.mensurio.Mensurio)

# The program links no shared library of its own, so it drops the $ORIGIN search path Qt sets up by default.
set_target_properties(mensurio PROPERTIES INSTALL_RPATH "")
install(TARGETS mensurio RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_CURRENT_LIST_DIR}/${MENSURIO_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/${MENSURIO_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
# Desktops look the icon up by the name in the desktop entry, so the files carry the component id.
install(FILES ${PROJECT_SOURCE_DIR}/resources/pictures/mensurio-icon.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/48x48/apps
        RENAME ${MENSURIO_APP_ID}.png)
install(FILES ${PROJECT_SOURCE_DIR}/resources/pictures/mensurio-icon.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME ${MENSURIO_APP_ID}.svg)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME mensurio)
set(CPACK_PACKAGE_CONTACT "Mensurio developers <noreply@mensurio.invalid>"
    CACHE STRING "Maintainer field of the Debian package")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "translates clothing and shoe sizes between size systems")
# dpkg shows the long description as written, so its lines are wrapped here.
set(CPACK_PACKAGE_DESCRIPTION "Mensurio translates clothing and shoe sizes between size systems for men,
women and children, keeps a translation with a note in a plain text file and
shows text files in its viewer. The interface speaks German, English, Russian,
Spanish and Turkish.")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The window substitutes DejaVu for its fonts, and Qt's own dependencies are met by other fonts too.
set(CPACK_DEBIAN_PACKAGE_DEPENDS fonts-dejavu-core)
# Qt's own words in the dialogs, in the desktop's language.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS qt6-translations-l10n)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
