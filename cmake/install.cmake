# What `cmake --install` puts under the prefix, and a Debian package of it through CPack:
#   bin/sorven02, share/sorven02/datafile.dat, the desktop entry and its icon, the
#   AppStream metadata, the manual page, and the licence and changelog under share/doc.
# The show finds its data from the executable's folder, so any prefix works and the
# package may install to /usr whatever prefix the build was configured with.
# Installing and packaging take the build as it stands: `cpack` must not first build every
# test and tool of the tree (build the show, then install or pack it).
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY TRUE)
install(TARGETS sorven02 RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${BRIX_DATAFILE} DESTINATION ${BRIX_INSTALL_DATA_SUBDIR})
install(FILES ${PROJECT_SOURCE_DIR}/cmake/install/sorven02.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${BRIX_CONTENT_DIR}/sorven02.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps)

# Who answers for the package, its store id and the date of this release: one place.
set(BRIX_MAINTAINER "SORVEN 02 maintainers <maintainers@users.noreply.c-seed-0e784905.example>"
    CACHE STRING "Maintainer of the package: Name <address>")
set(BRIX_APP_ID "example.c-seed-0e784905.sorven02" CACHE STRING
    "AppStream id (reverse domain of the maintainer's)")
set(BRIX_RELEASE_DATE 2026-12-15)
set(BRIX_RELEASE_DATE_RFC "Tue, 15 Dec 2026 12:00:00 +0000")

# The Debian package's documents; the Windows zip carries its own (scripts/build-windows.sh).
if(NOT BRIX_PLATFORM STREQUAL "win32")
    set(install_generated ${CMAKE_BINARY_DIR}/install)
    configure_file(${PROJECT_SOURCE_DIR}/cmake/install/sorven02.metainfo.xml.in
        ${install_generated}/sorven02.metainfo.xml @ONLY)
    configure_file(${PROJECT_SOURCE_DIR}/cmake/install/copyright.in
        ${install_generated}/copyright @ONLY)
    configure_file(${PROJECT_SOURCE_DIR}/cmake/install/changelog.in
        ${install_generated}/changelog @ONLY)
    install(FILES ${install_generated}/sorven02.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
    install(FILES ${install_generated}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

    # The changelog and the manual page compressed as Debian wants them: gzip -n leaves out
    # the name and the time, so the package comes out the same from every build.
    find_program(GZIP_EXECUTABLE gzip REQUIRED)
    add_custom_command(OUTPUT ${install_generated}/changelog.gz
        COMMAND ${GZIP_EXECUTABLE} -9nc ${install_generated}/changelog > changelog.gz
        DEPENDS ${install_generated}/changelog
        WORKING_DIRECTORY ${install_generated} VERBATIM)
    # The manual page from the program's own --help (options and keys have one source).
    add_custom_command(OUTPUT ${install_generated}/sorven02.1.gz
        COMMAND sh ${PROJECT_SOURCE_DIR}/cmake/manpage.sh $<TARGET_FILE:sorven02> ${PROJECT_VERSION}
            sorven02.1
        COMMAND ${GZIP_EXECUTABLE} -9nf sorven02.1
        DEPENDS sorven02 ${PROJECT_SOURCE_DIR}/cmake/manpage.sh
        WORKING_DIRECTORY ${install_generated} VERBATIM)
    add_custom_target(install_docs ALL
        DEPENDS ${install_generated}/changelog.gz ${install_generated}/sorven02.1.gz)
    install(FILES ${install_generated}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
    install(FILES ${install_generated}/sorven02.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

set(CPACK_PACKAGE_NAME sorven02)
set(CPACK_PACKAGE_VENDOR "SORVEN 02")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "SORVEN 02, a real-time audiovisual show")
# One string: several would be joined as a CMake list, with ";" in the package.
set(CPACK_PACKAGE_DESCRIPTION "A setup dialog, a loading bar, then 3D and 2D effects \
driven by the music's\nposition and spectrum for the length of one piece of music. \
Needs an OpenGL 1.3\ndriver with four texture units, or Mesa's software renderer.")
set(CPACK_PACKAGE_CONTACT "${BRIX_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# A show to watch, not a game: the section and the desktop entry's categories agree.
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_STRIP_FILES ON)
# The shared libraries the binary links, found by dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The recorder's libraries are loaded only when recording, out of dpkg-shlibdeps' sight,
# and the show runs without them: recommended, under the names of the major versions the
# recorder was built against (libavformat.so.59 is in libavformat59).
if(BRIX_RECORDER)
    set(recorder_packages "")
    foreach(module libavformat libavcodec libswscale libavutil)
        string(REGEX MATCH "^[0-9]+" major "${LIBAV_${module}_VERSION}")
        list(APPEND recorder_packages ${module}${major})
    endforeach()
    list(JOIN recorder_packages ", " CPACK_DEBIAN_PACKAGE_RECOMMENDS)
endif()
set(CPACK_GENERATOR DEB)
include(CPack)
