# Packs every registered asset into datafile.dat (next to the show binary) and writes
# the matching compiled-in directory.
get_property(asset_names GLOBAL PROPERTY BRIX_ASSET_NAMES)
get_property(asset_files GLOBAL PROPERTY BRIX_ASSET_FILES)
get_property(asset_targets GLOBAL PROPERTY BRIX_ASSET_TARGETS)
# The show's content table names every asset it uses, each once between quotes: the
# archive must carry exactly those members.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
    ${PROJECT_SOURCE_DIR}/src/show/content.cpp)
file(STRINGS ${PROJECT_SOURCE_DIR}/src/show/content.cpp content_lines REGEX "\"data/[^\"]+\"")
set(BRIX_SHOW_ASSETS "")
foreach(line IN LISTS content_lines)
    string(REGEX MATCHALL "\"data/[^\"]+\"" found "${line}")
    foreach(quoted IN LISTS found)
        string(REPLACE "\"" "" asset ${quoted})
        list(APPEND BRIX_SHOW_ASSETS ${asset})
    endforeach()
endforeach()
foreach(asset IN LISTS BRIX_SHOW_ASSETS)
    if(NOT asset IN_LIST BRIX_ASSET_ORDER)
        message(FATAL_ERROR "The content table uses ${asset}, which the archive order lacks")
    endif()
endforeach()
foreach(asset IN LISTS BRIX_ASSET_ORDER)
    if(NOT asset IN_LIST BRIX_SHOW_ASSETS)
        message(FATAL_ERROR "The archive order lists ${asset}, which the content table never uses")
    endif()
    list(FIND asset_names ${asset} registered)
    if(registered EQUAL -1)
        message(FATAL_ERROR "No generator makes ${asset}")
    endif()
endforeach()

set(packer_args "")
set(packer_deps "")
foreach(name IN LISTS BRIX_ASSET_ORDER)
    list(FIND asset_names ${name} idx)
    if(idx GREATER -1)
        list(GET asset_files ${idx} file)
        list(GET asset_targets ${idx} tgt)
        list(APPEND packer_args "${name}=${file}")
        list(APPEND packer_deps ${file} ${tgt})
    endif()
endforeach()
set(BRIX_DATAFILE ${CMAKE_BINARY_DIR}/datafile.dat)
set(BRIX_DATAFILE_DIRECTORY_SOURCE ${BRIX_GENERATED_DIR}/datafile_directory.cpp)
add_custom_command(
    OUTPUT ${BRIX_DATAFILE} ${BRIX_DATAFILE_DIRECTORY_SOURCE}
    COMMAND packer ${BRIX_DATAFILE} ${BRIX_DATAFILE_DIRECTORY_SOURCE} ${packer_args}
    DEPENDS packer ${packer_deps}
    COMMENT "Packing datafile.dat"
    VERBATIM)
add_custom_target(datafile DEPENDS ${BRIX_DATAFILE} ${BRIX_DATAFILE_DIRECTORY_SOURCE})
