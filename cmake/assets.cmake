# The members of datafile.dat, in archive order. The order is part of the format:
# every member starts where the one before it ends.
set(BRIX_ASSET_ORDER
    data/aargh_colors.jpg
    data/aargh_normals.jpg
    data/crack.jpg
    data/envi.jpg
    data/forest.jpg
    data/tolmi_gradient.jpg
    data/marble.jpg
    data/sorven_credits.jpg
    data/sorven_logo.jpg
    data/ovi.jpg
    data/piisi.ogg
    data/treee_normals.jpg
    data/treehand_normals.jpg
    data/treepart.jpg
    data/twirlface_normals.jpg
    data/twisthead_normals.jpg
    data/woodhead_colors.jpg
    data/woodhead_normals.jpg)

# All generated content lands here, under the same relative names callers use.
set(BRIX_CONTENT_DIR ${CMAKE_BINARY_DIR}/content)

# brix_add_asset(<archive name> <generated file> <target that makes it>)
function(brix_add_asset name file target)
    set_property(GLOBAL APPEND PROPERTY BRIX_ASSET_NAMES ${name})
    set_property(GLOBAL APPEND PROPERTY BRIX_ASSET_FILES ${file})
    set_property(GLOBAL APPEND PROPERTY BRIX_ASSET_TARGETS ${target})
endfunction()
