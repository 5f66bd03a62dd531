# What `cmake --install` puts under the prefix, and a Debian package of it through CPack:
#   bin/sorven02, share/sorven02/datafile.dat, the desktop entry and its icon.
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

set(CPACK_PACKAGE_NAME sorven02)
set(CPACK_PACKAGE_VENDOR "SORVEN 02")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "SORVEN 02, a real-time audiovisual show")
set(CPACK_PACKAGE_DESCRIPTION
    "A setup dialog, a loading bar, then 3D and 2D effects driven by the music's\n"
    "position and spectrum for the length of one piece of music. Needs an OpenGL 1.3\n"
    "driver with four texture units.")
set(CPACK_PACKAGE_CONTACT "SORVEN 02 <sorven02@localhost>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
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
