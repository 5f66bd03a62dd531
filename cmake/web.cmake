# The browser's build (emcmake cmake ... -DBRIX_PLATFORM=web): the libraries come from
# scripts/web-deps.sh's prefix, nothing from the host. The show links into sorven02.js and
# sorven02.wasm, which the page (src/platform/web/page/) loads.
set(BRIX_WEB_DEPS "${PROJECT_SOURCE_DIR}/build-web/deps" CACHE PATH
    "The browser's libraries (scripts/web-deps.sh)")
if(NOT EXISTS "${BRIX_WEB_DEPS}/lib/libvorbis.a")
    message(FATAL_ERROR "BRIX_WEB_DEPS: no libraries in ${BRIX_WEB_DEPS}; run scripts/web-deps.sh")
endif()
list(APPEND CMAKE_FIND_ROOT_PATH ${BRIX_WEB_DEPS})
set(ENV{PKG_CONFIG_LIBDIR} ${BRIX_WEB_DEPS}/lib/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")
set(PKG_CONFIG_EXECUTABLE /usr/bin/pkg-config CACHE FILEPATH "")
include_directories(SYSTEM ${BRIX_WEB_DEPS}/include)
set(BRIX_BUILD_TESTS OFF CACHE BOOL "" FORCE)

# The program: a .js and a .wasm beside it, started by the page once datafile.dat is in
# its file system. WebGL 2 where the browser has it, else 1; the heap grows as the
# content is built.
function(brix_web_program target)
    set_target_properties(${target} PROPERTIES SUFFIX ".js")
    target_link_options(${target} PRIVATE
        -sENVIRONMENT=web
        -sMIN_WEBGL_VERSION=1 -sMAX_WEBGL_VERSION=2
        -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=134217728
        -sINVOKE_RUN=0 -sEXIT_RUNTIME=0
        "-sEXPORTED_RUNTIME_METHODS=[callMain,FS,UTF8ToString]"
        "-sEXPORTED_FUNCTIONS=[_main,_malloc,_free]")
endfunction()
