# The content of another build directory (BRIX_CONTENT_FROM), for builds that make none
# of their own: its model data is compiled here, its archive directory is linked in and
# datafile.dat is copied next to the show.
set(from ${BRIX_CONTENT_FROM})
if(NOT EXISTS ${from}/datafile.dat OR NOT EXISTS ${from}/generated/datafile_directory.cpp)
    message(FATAL_ERROR "BRIX_CONTENT_FROM: ${from} has no built content (datafile.dat)")
endif()
file(GLOB static_model_sources ${from}/generated/static_model*.cpp)
add_library(show_models STATIC ${static_model_sources})
set_source_files_properties(${static_model_sources} PROPERTIES COMPILE_OPTIONS -O0)
target_include_directories(show_models PUBLIC ${PROJECT_SOURCE_DIR}/src)
# Its generated files (the desktop icon the install takes) stay where it made them.
set(BRIX_CONTENT_DIR ${from}/content)
set(BRIX_DATAFILE ${CMAKE_BINARY_DIR}/datafile.dat)
set(BRIX_DATAFILE_DIRECTORY_SOURCE ${from}/generated/datafile_directory.cpp)
add_custom_command(OUTPUT ${BRIX_DATAFILE}
    COMMAND ${CMAKE_COMMAND} -E copy ${from}/datafile.dat ${BRIX_DATAFILE}
    DEPENDS ${from}/datafile.dat
    COMMENT "Copying datafile.dat from ${from}")
add_custom_target(datafile DEPENDS ${BRIX_DATAFILE})
