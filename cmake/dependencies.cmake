# The libraries the game builds on, through the CMake config files Debian ships where there is
# one (SDL2, Bullet), CMake's own find modules next (CURL, SQLite3, GTest), pkg-config only for
# those with neither (stb, PCRE2, X11).
find_package(SDL2 REQUIRED CONFIG)
find_package(CURL REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(nlohmann_json 3 REQUIRED)
find_package(glm REQUIRED)
find_package(Threads REQUIRED)

# Bullet's config file gives variables (paths relative to its root) and no target. Its library
# list names more than Debian's package holds: the game needs the rigid-body parts alone.
find_package(Bullet REQUIRED CONFIG)
if(NOT TARGET Bullet::Bullet)
  add_library(Bullet::Bullet INTERFACE IMPORTED)
  set(bullet_includes ${BULLET_INCLUDE_DIRS})
  list(TRANSFORM bullet_includes PREPEND ${BULLET_ROOT_DIR}/)
  target_include_directories(Bullet::Bullet INTERFACE ${bullet_includes})
  foreach(part BulletDynamics BulletCollision LinearMath)
    find_library(EGGSPIRE_${part} ${part} HINTS ${BULLET_ROOT_DIR}/${BULLET_LIBRARY_DIRS} REQUIRED)
    target_link_libraries(Bullet::Bullet INTERFACE ${EGGSPIRE_${part}})
  endforeach()
endif()

find_package(PkgConfig REQUIRED)
pkg_check_modules(STB REQUIRED IMPORTED_TARGET stb)
pkg_check_modules(PCRE2 REQUIRED IMPORTED_TARGET libpcre2-8)
pkg_check_modules(X11 REQUIRED IMPORTED_TARGET x11)
