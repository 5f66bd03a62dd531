# Cross builds take their content from a host build (BRIX_HOST_CONTENT_DIR): datafile.dat,
# its compiled-in directory and the static model sources. Only the engine and the show
# are compiled for the target.
set(host_generated ${BRIX_HOST_CONTENT_DIR}/generated)
set(BRIX_DATAFILE ${CMAKE_BINARY_DIR}/datafile.dat)
set(BRIX_DATAFILE_DIRECTORY_SOURCE ${host_generated}/datafile_directory.cpp)
add_custom_command(
    OUTPUT ${BRIX_DATAFILE}
    COMMAND ${CMAKE_COMMAND} -E copy ${BRIX_HOST_CONTENT_DIR}/datafile.dat ${BRIX_DATAFILE}
    DEPENDS ${BRIX_HOST_CONTENT_DIR}/datafile.dat
    COMMENT "Copying the host build's datafile.dat"
    VERBATIM)
add_custom_target(datafile DEPENDS ${BRIX_DATAFILE})

set(static_model_sources ${host_generated}/static_models.cpp)
foreach(n RANGE 1 7)
    list(APPEND static_model_sources ${host_generated}/static_model${n}.cpp)
endforeach()
add_library(show_models STATIC ${static_model_sources})
# Data only, as in the host build.
set_source_files_properties(${static_model_sources} PROPERTIES COMPILE_OPTIONS -O0)
target_include_directories(show_models PUBLIC ${PROJECT_SOURCE_DIR}/src)
