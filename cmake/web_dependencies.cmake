# The browser build's libraries: built by scripts/web_deps.sh into a cache outside the clone and
# given the same target names the desktop build finds through its packages.
set(EGGSPIRE_WEB_PREFIX "$ENV{HOME}/.cache/eggspire-web/prefix" CACHE PATH "Where scripts/web_deps.sh installed the libraries")
if(DEFINED ENV{EGGSPIRE_WEB_CACHE})
  set(EGGSPIRE_WEB_PREFIX "$ENV{EGGSPIRE_WEB_CACHE}/prefix" CACHE PATH "" FORCE)
endif()
if(NOT EXISTS ${EGGSPIRE_WEB_PREFIX}/lib/libSDL2.a)
  message(FATAL_ERROR "no browser libraries in ${EGGSPIRE_WEB_PREFIX}: run scripts/web_deps.sh")
endif()
set(inc ${EGGSPIRE_WEB_PREFIX}/include)
set(lib ${EGGSPIRE_WEB_PREFIX}/lib)

function(eggspire_web_library name)
  cmake_parse_arguments(L "" "" "INCLUDES;LIBS;DEFINES;LINK" ${ARGN})
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  target_include_directories(${name} SYSTEM INTERFACE ${L_INCLUDES})
  list(TRANSFORM L_LIBS PREPEND ${lib}/)
  target_link_libraries(${name} INTERFACE ${L_LIBS} ${L_LINK})
  target_compile_definitions(${name} INTERFACE ${L_DEFINES})
endfunction()

eggspire_web_library(nlohmann_json::nlohmann_json INCLUDES ${inc})
eggspire_web_library(glm::glm INCLUDES ${inc})
eggspire_web_library(Threads::Threads)
eggspire_web_library(SQLite::SQLite3 INCLUDES ${inc} LIBS libsqlite3.a)
eggspire_web_library(Bullet::Bullet INCLUDES ${inc}/bullet
  LIBS libBulletDynamics.a libBulletCollision.a libLinearMath.a)
eggspire_web_library(SDL2::SDL2 INCLUDES ${inc} ${inc}/SDL2 LIBS libSDL2.a)
eggspire_web_library(PkgConfig::STB INCLUDES ${inc} LIBS libstb.a)
eggspire_web_library(CURL::libcurl)
eggspire_web_library(PkgConfig::PCRE2 INCLUDES ${inc} LIBS libpcre2-8.a DEFINES PCRE2_STATIC)

# The UI font comes from the build machine's own fonts, outside the emscripten sysroot that the
# toolchain confines searches to.
if(NOT EXISTS "${EGGSPIRE_FONT_FILE}")
  set(EGGSPIRE_FONT_FILE /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf CACHE FILEPATH "The UI font" FORCE)
endif()
if(NOT EXISTS "${EGGSPIRE_FONT_LICENCE}")
  set(EGGSPIRE_FONT_LICENCE /usr/share/doc/fonts-dejavu-core/copyright CACHE FILEPATH "The UI font's licence" FORCE)
endif()
