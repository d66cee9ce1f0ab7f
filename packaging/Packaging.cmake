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
# Desktops look the icon up by the name in the desktop entry, so the files carry the component id. The
# 48 px one is the window's own icon.
foreach(size 16 32 48 64 128 256)
    set(icon ${PROJECT_SOURCE_DIR}/resources/pictures/mensurio-icon-${size}.png)
    if(size EQUAL 48)
        set(icon ${PROJECT_SOURCE_DIR}/resources/pictures/mensurio-icon.png)
    endif()
    install(FILES ${icon} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            RENAME ${MENSURIO_APP_ID}.png)
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/resources/pictures/mensurio-icon.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME ${MENSURIO_APP_ID}.svg)

# Debian looks for a package's documents under its package name, which is lower case unlike the project's.
set(MENSURIO_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/mensurio)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/copyright DESTINATION ${MENSURIO_DOC_DIR})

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
# The window substitutes DejaVu for its fonts, and Qt's own dependencies are met by other fonts too. The
# program uses Qt's public interface alone, so any Qt 6 release that the libraries' versions admit serves.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
# Without qt6-wayland Qt falls back to XWayland; without the translations its dialogs speak English.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

# The trailer of the changelog entry names the maintainer the package names.
configure_file(${CMAKE_CURRENT_LIST_DIR}/changelog.in ${CMAKE_CURRENT_BINARY_DIR}/packaging/changelog @ONLY)
# gzip -n leaves out the name and time stamp, so that the same sources give the same package.
function(mensurio_compress source compressed)
    get_filename_component(compressed_dir ${compressed} DIRECTORY)
    add_custom_command(OUTPUT ${compressed}
                       COMMAND ${CMAKE_COMMAND} -E make_directory ${compressed_dir}
                       COMMAND sh -c "gzip -9n -c \"$1\" >\"$2\"" sh ${source} ${compressed}
                       DEPENDS ${source}
                       VERBATIM)
endfunction()
set(packed ${CMAKE_CURRENT_BINARY_DIR}/packaging)
mensurio_compress(${packed}/changelog ${packed}/changelog.gz)
mensurio_compress(${CMAKE_CURRENT_LIST_DIR}/man/mensurio.1 ${packed}/man/mensurio.1.gz)
mensurio_compress(${CMAKE_CURRENT_LIST_DIR}/man/de/mensurio.1 ${packed}/man/de/mensurio.1.gz)
add_custom_target(mensurio_docs ALL
                  DEPENDS ${packed}/changelog.gz ${packed}/man/mensurio.1.gz ${packed}/man/de/mensurio.1.gz)
install(FILES ${packed}/changelog.gz DESTINATION ${MENSURIO_DOC_DIR})
install(FILES ${packed}/man/mensurio.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${packed}/man/de/mensurio.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/de/man1)
include(CPack)
