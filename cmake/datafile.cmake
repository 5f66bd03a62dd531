# Packs every registered asset into datafile.dat (next to the show binary) and writes
# the matching compiled-in directory.
get_property(asset_names GLOBAL PROPERTY BRIX_ASSET_NAMES)
get_property(asset_files GLOBAL PROPERTY BRIX_ASSET_FILES)
get_property(asset_targets GLOBAL PROPERTY BRIX_ASSET_TARGETS)
foreach(asset IN LISTS BRIX_ASSET_ORDER)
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
