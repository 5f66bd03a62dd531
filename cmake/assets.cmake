# The members of datafile.dat, in archive order, from the show's asset list (one
# SHOW_ASSET(name, "path") a line), which the content table names its assets from.
set(BRIX_ASSET_LIST ${PROJECT_SOURCE_DIR}/src/show/asset_list.inc)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${BRIX_ASSET_LIST})
file(STRINGS ${BRIX_ASSET_LIST} asset_lines REGEX "^SHOW_ASSET\\(")
set(BRIX_ASSET_ORDER "")
foreach(line IN LISTS asset_lines)
    string(REGEX REPLACE "^[^\"]*\"([^\"]+)\".*$" "\\1" asset "${line}")
    list(APPEND BRIX_ASSET_ORDER ${asset})
endforeach()

# All generated content lands here, under the same relative names callers use.
set(BRIX_CONTENT_DIR ${CMAKE_BINARY_DIR}/content)

# brix_add_asset(<archive name> <generated file> <target that makes it>)
function(brix_add_asset name file target)
    set_property(GLOBAL APPEND PROPERTY BRIX_ASSET_NAMES ${name})
    set_property(GLOBAL APPEND PROPERTY BRIX_ASSET_FILES ${file})
    set_property(GLOBAL APPEND PROPERTY BRIX_ASSET_TARGETS ${target})
endfunction()
