# What `cmake --install` puts where (prefix and DESTDIR as given): the program, its
# manual page, its desktop entry, icons and AppStream data, its documents, and the web
# page when one was built. The Debian package is this same tree under /usr.

include(GNUInstallDirs)

set(QUOVENDRAL_HOMEPAGE "https://github.com/quovendral/quovendral" CACHE STRING
    "The project's home page, named in the AppStream data and the package")
set(QUOVENDRAL_GALLERY_URL "${QUOVENDRAL_HOMEPAGE}/raw/main/docs/gallery" CACHE STRING
    "Where the gallery's pictures are published, for the AppStream screenshots")
set(QUOVENDRAL_APPSTREAM_ID "io.github.quovendral.quovendral")
set(QUOVENDRAL_WEB_SITE "" CACHE PATH
    "A built web page (tools/web-build's FOLDER/site) to install under share/quovendral/web")
option(QUOVENDRAL_DEBIAN_PACKAGE
       "Install as a Debian package wants it: compressed manual page and changelog, copyright" OFF)

set(quovendral_docdir ${CMAKE_INSTALL_DATADIR}/doc/quovendral)
# The window, which the program looks for in QUOVENDRAL_MODULE_DIR relative to its bin/.
if(TARGET quovendral-window)
    install(TARGETS quovendral-window LIBRARY DESTINATION ${QUOVENDRAL_MODULE_DIR})
endif()

# The web build has the page alone to install.
if(EMSCRIPTEN)
    install(DIRECTORY ${PROJECT_BINARY_DIR}/site/ DESTINATION ${CMAKE_INSTALL_DATADIR}/quovendral/web
            COMPONENT web)
    return()
endif()

install(TARGETS quovendral RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The screensaver: its description for the X screensaver daemon and its settings, and the
# program where the daemon looks for the programs it starts, as a link to the one in bin/
# (which finds its window module from where it really is).
set(QUOVENDRAL_SCREENSAVER_DIR ${CMAKE_INSTALL_LIBEXECDIR}/xscreensaver CACHE STRING
    "Where the X screensaver daemon looks for its programs, relative to the prefix")
install(FILES ${PROJECT_SOURCE_DIR}/data/xscreensaver/quovendral.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/xscreensaver/config)
file(RELATIVE_PATH screensaver_link_target /${QUOVENDRAL_SCREENSAVER_DIR}
     /${CMAKE_INSTALL_BINDIR}/quovendral)
file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/screensaver)
file(CREATE_LINK ${screensaver_link_target} ${PROJECT_BINARY_DIR}/screensaver/quovendral SYMBOLIC)
install(FILES ${PROJECT_BINARY_DIR}/screensaver/quovendral DESTINATION ${QUOVENDRAL_SCREENSAVER_DIR})

# The manual page and changelog, compressed for the package (gzip -n: no name, no time,
# so the same sources give the same bytes).
function(quovendral_gzip source output)
    add_custom_command(OUTPUT ${output}
        COMMAND gzip -9 -n -c ${source} > ${output}
        DEPENDS ${source}
        COMMENT "Compressing ${source}")
endfunction()

set(man_page ${PROJECT_SOURCE_DIR}/docs/quovendral.6)
if(QUOVENDRAL_DEBIAN_PACKAGE)
    set(packaged ${PROJECT_BINARY_DIR}/packaged)
    file(MAKE_DIRECTORY ${packaged})
    quovendral_gzip(${man_page} ${packaged}/quovendral.6.gz)
    quovendral_gzip(${PROJECT_SOURCE_DIR}/data/debian/changelog ${packaged}/changelog.gz)
    add_custom_target(quovendral_packaged ALL
        DEPENDS ${packaged}/quovendral.6.gz ${packaged}/changelog.gz)
    install(FILES ${packaged}/quovendral.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
    install(FILES ${packaged}/changelog.gz ${PROJECT_SOURCE_DIR}/data/debian/copyright
            DESTINATION ${quovendral_docdir})
else()
    install(FILES ${man_page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
endif()
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE
              ${PROJECT_SOURCE_DIR}/HERSHEY-FONTS.txt
        DESTINATION ${quovendral_docdir})

install(FILES ${PROJECT_SOURCE_DIR}/data/quovendral.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(size 48 128 256)
    install(FILES ${PROJECT_SOURCE_DIR}/data/icons/quovendral-${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            RENAME quovendral.png)
endforeach()

# The AppStream data names every picture of the gallery as a screenshot.
set(QUOVENDRAL_METAINFO_SCREENSHOTS "")
foreach(figure Line.1 Line.2 Line.3 Line.4 Line.5 Rose Dough.1 Dough.2 Mirror Flowers)
    string(TOLOWER ${figure} file)
    string(REPLACE "." "" file ${file})
    string(APPEND QUOVENDRAL_METAINFO_SCREENSHOTS
           "    <screenshot>\n"
           "      <caption>${figure}</caption>\n"
           "      <image>${QUOVENDRAL_GALLERY_URL}/${file}.png</image>\n"
           "    </screenshot>\n")
endforeach()
set(metainfo ${PROJECT_BINARY_DIR}/${QUOVENDRAL_APPSTREAM_ID}.metainfo.xml)
configure_file(${PROJECT_SOURCE_DIR}/data/quovendral.metainfo.xml.in ${metainfo} @ONLY)
install(FILES ${metainfo} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

if(QUOVENDRAL_WEB_SITE)
    install(DIRECTORY ${QUOVENDRAL_WEB_SITE}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/quovendral/web
            COMPONENT web)
endif()
