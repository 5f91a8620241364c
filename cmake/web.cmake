# The browser build's libraries and link settings (RAINWAND_WEB). scripts/build-web
# configures with emcmake, CMAKE_PREFIX_PATH (and CMAKE_FIND_ROOT_PATH) naming the
# libraries' prefixes and RAINWAND_WEB_HEADERS a folder that holds only the
# header-only libraries: -I/usr/include would put glibc's headers before emscripten's.
if(NOT EMSCRIPTEN)
  message(FATAL_ERROR "RAINWAND_WEB needs the emscripten toolchain: use scripts/build-web")
endif()
set(RAINWAND_WEB_HEADERS "" CACHE PATH "Folder with glm/, nlohmann/ and tweeny/ for the browser build")
if(NOT IS_DIRECTORY "${RAINWAND_WEB_HEADERS}/glm")
  message(FATAL_ERROR "RAINWAND_WEB_HEADERS (${RAINWAND_WEB_HEADERS}) has no glm/: use scripts/build-web")
endif()

# emscripten's libc++ 13 has coroutines only as std::experimental (see routine.h).
add_compile_options(-Wno-deprecated-experimental-coroutine)
# A bad file (a script, a level, a save) is refused with a caught exception of the
# JSON reader's: without catching, emscripten aborts on the first throw.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)

add_library(glm::glm INTERFACE IMPORTED)
set_target_properties(glm::glm PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${RAINWAND_WEB_HEADERS})
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${RAINWAND_WEB_HEADERS})

# One imported target per library: its header's folder and its archives, found by
# path (a bare -lSDL2_mixer would be swapped for emscripten's downloading port).
function(rainwand_web_library target header header_suffix)
  find_path(${target}_INCLUDE ${header} PATH_SUFFIXES ${header_suffix} REQUIRED NO_CMAKE_SYSTEM_PATH)
  set(libs)
  foreach(name ${ARGN})
    find_library(${target}_${name} NAMES lib${name}.a REQUIRED NO_CMAKE_SYSTEM_PATH)
    list(APPEND libs ${${target}_${name}})
  endforeach()
  add_library(${target} INTERFACE IMPORTED)
  set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${${target}_INCLUDE}"
                                             INTERFACE_LINK_LIBRARIES "${libs}")
endfunction()

# The same target names as the desktop's pkg-config ones.
rainwand_web_library(PkgConfig::BULLET btBulletDynamicsCommon.h include/bullet
                     BulletSoftBody BulletDynamics BulletCollision LinearMath)
rainwand_web_library(RW_SDL2_MIXER SDL_mixer.h include/SDL2 SDL2_mixer)
rainwand_web_library(RW_SDL2_TTF SDL_ttf.h include/SDL2 SDL2_ttf)
rainwand_web_library(RW_FREETYPE ft2build.h include/freetype2 freetype)
rainwand_web_library(RW_SDL2 SDL.h include/SDL2 SDL2)
add_library(PkgConfig::SDL2 INTERFACE IMPORTED)
set_target_properties(PkgConfig::SDL2 PROPERTIES INTERFACE_LINK_LIBRARIES "RW_SDL2_MIXER;RW_SDL2_TTF;RW_FREETYPE;RW_SDL2")
rainwand_web_library(RW_STB_ROOT stb/stb_image_write.h include stb)
rainwand_web_library(PkgConfig::IMGUI imgui.h include/imgui imgui)
set_property(TARGET PkgConfig::IMGUI APPEND PROPERTY INTERFACE_LINK_LIBRARIES RW_STB_ROOT)
add_library(PkgConfig::STB INTERFACE IMPORTED)
set_target_properties(PkgConfig::STB PROPERTIES INTERFACE_LINK_LIBRARIES RW_STB_ROOT)
# WebGL 2 is OpenGL ES 3.0: emscripten's own GLES3 headers and library.
add_library(PkgConfig::GLES INTERFACE IMPORTED)
set_target_properties(PkgConfig::GLES PROPERTIES INTERFACE_LINK_OPTIONS "-sMIN_WEBGL_VERSION=2;-sMAX_WEBGL_VERSION=2")

# The page's executable: its files packed into .data at the paths the desktop reads.
function(rainwand_web_executable target)
  file(WRITE ${CMAKE_BINARY_DIR}/web_library_funcs.txt "$autoResumeAudioContext\n$dynCall\n")
  set(fonts /usr/share/fonts/truetype/dejavu)
  set_target_properties(${target} PROPERTIES SUFFIX ".js")
  target_link_options(${target} PRIVATE
    -sENVIRONMENT=web,node
    -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=134217728
    -sEXIT_RUNTIME=1
    "-sEXPORTED_FUNCTIONS=['_main','_malloc','_free']"
    "-sEXPORTED_RUNTIME_METHODS=['ccall','cwrap','FS','UTF8ToString']"
    # SDL's audio and main-loop code call these from JavaScript (a file, as a "$"
    # on the command line does not survive the makefile's quoting).
    -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_BINARY_DIR}/web_library_funcs.txt
    -lidbfs.js
    # SHELL: keeps the repeated option words from being merged into one.
    "SHELL:--pre-js ${CMAKE_SOURCE_DIR}/web/pre.js"
    "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/content@/content"
    "SHELL:--preload-file ${fonts}/DejaVuSans.ttf@${fonts}/DejaVuSans.ttf"
    "SHELL:--preload-file ${fonts}/DejaVuSans-Bold.ttf@${fonts}/DejaVuSans-Bold.ttf")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/web/pre.js)
endfunction()
