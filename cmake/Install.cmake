# Installing Seekraft: the programs in bin/, their own files where they look for them from bin/
# (ProgramFilesFolder in base/FileSystem.cpp: <prefix>/lib/seekraft/ and
# <prefix>/share/seekraft/), the manual pages, bash completion, the desktop entry with its icon
# and AppStream metadata, and a Debian package built by CPack ("cpack -G DEB" in the build tree).
include(GNUInstallDirs)

# Fixed beside bin/: the installed program finds them from its own location.
set(SKR_INSTALL_LIBDIR lib/seekraft)
set(SKR_INSTALL_DATADIR share/seekraft)
set(SKR_APP_ID org.seekraft.Seekraft)
set(SKR_PACKAGING ${CMAKE_SOURCE_DIR}/packaging)
set(SKR_ICON_SIZES 16 22 24 32 48 64 128 256)

install(TARGETS seekraft-cli RUNTIME DESTINATION bin)
set(SKR_FILTERS seekraft-filter-pdf seekraft-filter-rtf seekraft-filter-doc seekraft-filter-ppt
    seekraft-filter-xls)
if(TARGET seekraft-filter-pdf)
    install(TARGETS ${SKR_FILTERS} LIBRARY DESTINATION ${SKR_INSTALL_LIBDIR}/filters)
endif()
install(FILES ${SKR_PACKAGING}/skr.ini DESTINATION ${SKR_INSTALL_DATADIR})
# The user guide and its pictures (the notes for contributors stay in the source tree).
install(FILES ${CMAKE_SOURCE_DIR}/docs/user-guide.html DESTINATION ${SKR_INSTALL_DATADIR}/docs)
if(SEEKRAFT_GUI)
    install(FILES ${SEEKRAFT_QM_FILES} DESTINATION ${SKR_INSTALL_DATADIR}/translations)
endif()
install(DIRECTORY ${CMAKE_SOURCE_DIR}/docs/screenshots DESTINATION ${SKR_INSTALL_DATADIR}/docs)
install(FILES ${SKR_PACKAGING}/seekraft-cli.bash-completion
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME seekraft-cli)

# Manual pages, compressed as Debian ships them.
set(SKR_MAN_PAGES seekraft-cli.1)
if(TARGET seekraft)
    list(APPEND SKR_MAN_PAGES seekraft.1)
endif()
set(SKR_MAN_OUT)
foreach(page ${SKR_MAN_PAGES})
    set(out ${CMAKE_BINARY_DIR}/man/${page}.gz)
    add_custom_command(OUTPUT ${out}
        COMMAND ${CMAKE_COMMAND} -E copy ${SKR_PACKAGING}/man/${page} ${CMAKE_BINARY_DIR}/man/${page}
        COMMAND gzip -9nf ${CMAKE_BINARY_DIR}/man/${page}
        DEPENDS ${SKR_PACKAGING}/man/${page} VERBATIM)
    list(APPEND SKR_MAN_OUT ${out})
endforeach()
add_custom_target(seekraft_man ALL DEPENDS ${SKR_MAN_OUT})
install(FILES ${SKR_MAN_OUT} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The licence and the package's changelog, where Debian keeps them: the copyright file in
# Debian's machine-readable format, the changelog compressed as the manual pages are.
set(SKR_DOCDIR ${CMAKE_INSTALL_DATADIR}/doc/seekraft)
set(SKR_CHANGELOG_OUT ${CMAKE_BINARY_DIR}/doc/changelog.Debian.gz)
add_custom_command(OUTPUT ${SKR_CHANGELOG_OUT}
    COMMAND ${CMAKE_COMMAND} -E copy ${SKR_PACKAGING}/debian/changelog
            ${CMAKE_BINARY_DIR}/doc/changelog.Debian
    COMMAND gzip -9nf ${CMAKE_BINARY_DIR}/doc/changelog.Debian
    DEPENDS ${SKR_PACKAGING}/debian/changelog VERBATIM)
add_custom_target(seekraft_changelog ALL DEPENDS ${SKR_CHANGELOG_OUT})
install(FILES ${SKR_PACKAGING}/debian/copyright ${SKR_CHANGELOG_OUT} DESTINATION ${SKR_DOCDIR})
install(FILES ${SKR_PACKAGING}/debian/lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME seekraft)

# The desktop entry, its icon (the SVG and PNG sizes rendered from it) and the AppStream
# metadata belong to the window program.
if(TARGET seekraft)
    install(TARGETS seekraft RUNTIME DESTINATION bin)
    install(FILES ${SKR_PACKAGING}/${SKR_APP_ID}.desktop
            DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
    install(FILES ${SKR_PACKAGING}/${SKR_APP_ID}.metainfo.xml
            DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
    set(svg ${SKR_PACKAGING}/${SKR_APP_ID}.svg)
    install(FILES ${svg} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
    find_program(RSVG_CONVERT rsvg-convert)
    if(RSVG_CONVERT)
        set(pngs)
        foreach(size ${SKR_ICON_SIZES})
            set(dir ${CMAKE_BINARY_DIR}/icons/${size}x${size}/apps)
            add_custom_command(OUTPUT ${dir}/${SKR_APP_ID}.png
                COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
                COMMAND ${RSVG_CONVERT} -w ${size} -h ${size} -o ${dir}/${SKR_APP_ID}.png ${svg}
                DEPENDS ${svg} VERBATIM)
            list(APPEND pngs ${dir}/${SKR_APP_ID}.png)
            install(FILES ${dir}/${SKR_APP_ID}.png
                    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
        endforeach()
        add_custom_target(seekraft_icons ALL DEPENDS ${pngs})
    else()
        message(WARNING "rsvg-convert (librsvg2-bin) not found: only the SVG icon is installed")
    endif()
endif()

# The Debian package. Its library dependencies come from dpkg-shlibdeps; the Qt platform
# plugins are loaded at run time and xdg-open is run, so the window program names them itself.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME seekraft)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
# The package's own revision of that version (5.0-1): its changelog is then the Debian one,
# packaging/debian/changelog, whose first entry must name this version.
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_PACKAGE_CONTACT "Seekraft maintainers <maintainers@users.noreply.c-seed-b4e3cc61.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "search files, duplicate files and text in folders and archives")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION [=[
Seekraft searches folders and disks: files by name masks, size, date and
attributes, also inside ZIP, 7z, RAR, CAB, LZH, ARJ and TAR archives;
duplicate files by content or name; text or byte sequences inside files,
with PDF, RTF and office documents searched in their text; and the largest
files of a disk. Every search ends in one result list that may hold more
entries than fit in memory.

This package holds the window program seekraft (when built) and the
command-line program seekraft-cli.]=])
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
# The window program opens files, folders and its user guide through xdg-open.
if(TARGET seekraft)
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, xdg-utils")
endif()
include(CPack)

# The test builds the package and checks what it holds and that the programs run from it.
if(SEEKRAFT_TESTS)
    add_test(NAME package
        COMMAND bash ${SKR_PACKAGING}/check-package.sh ${CMAKE_BINARY_DIR} ${CMAKE_SOURCE_DIR})
    set_tests_properties(package PROPERTIES TIMEOUT 600)
endif()
