# The Windows program file and its installer: mensurio.exe, a stripped GUI program with its icon, version
# information and manifest, and Mensurio-<version>-x64.msi, which make-installer.sh makes from it.
set(MENSURIO_WINDOWS_DIR ${CMAKE_CURRENT_LIST_DIR})
configure_file(${MENSURIO_WINDOWS_DIR}/mensurio.rc.in ${CMAKE_CURRENT_BINARY_DIR}/mensurio.rc @ONLY)
target_sources(mensurio PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/mensurio.rc)
set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/mensurio.rc PROPERTIES
    OBJECT_DEPENDS "${MENSURIO_WINDOWS_DIR}/mensurio.ico;${MENSURIO_WINDOWS_DIR}/mensurio.manifest")
set_target_properties(mensurio PROPERTIES WIN32_EXECUTABLE ON)
target_link_options(mensurio PRIVATE -s)

# Qt's translations of its own words, from Debian's qt6-translations-l10n, which are the same Qt's; Qt's
# dialogs take the desktop's language from them.
file(GLOB qt_translations RELATIVE /usr/share/qt6/translations /usr/share/qt6/translations/qtbase_*.qm)
if(NOT qt_translations)
    message(FATAL_ERROR "No qtbase_*.qm in /usr/share/qt6/translations: scripts/install-deps.sh windows installs them")
endif()
list(TRANSFORM qt_translations PREPEND /usr/share/qt6/translations/)
qt_add_resources(mensurio_core qt_translations PREFIX /qt-translations BASE /usr/share/qt6/translations
    FILES ${qt_translations})

set(MENSURIO_MSI ${CMAKE_BINARY_DIR}/Mensurio-${PROJECT_VERSION}-x64.msi)
file(GLOB installer_dialogs CONFIGURE_DEPENDS ${MENSURIO_WINDOWS_DIR}/dialogs/*.idt)
add_custom_command(OUTPUT ${MENSURIO_MSI}
    COMMAND ${MENSURIO_WINDOWS_DIR}/make-installer.sh ${PROJECT_VERSION} $<TARGET_FILE:mensurio> ${MENSURIO_MSI}
    DEPENDS mensurio ${MENSURIO_WINDOWS_DIR}/make-installer.sh ${MENSURIO_WINDOWS_DIR}/mensurio.wxs
        ${MENSURIO_WINDOWS_DIR}/mensurio.ico ${installer_dialogs}
    COMMENT "Making the installer Mensurio-${PROJECT_VERSION}-x64.msi"
    VERBATIM)
add_custom_target(mensurio_installer ALL DEPENDS ${MENSURIO_MSI})
