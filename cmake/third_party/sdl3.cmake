# SDL 3 for game controllers only: the joystick and gamepad subsystems with
# HIDAPI and the virtual joystick driver. Debian ships SDL 2 only. Built by its
# own CMake as a static library, outside the engine's flags and sanitizers.
vantor_third_party_source(SDL3_SOURCE_DIR SDL3-3.4.14
  https://github.com/libsdl-org/SDL.git release-3.4.14)
foreach(option SDL_SHARED SDL_TESTS SDL_EXAMPLES SDL_TEST_LIBRARY SDL_INSTALL
    SDL_AUDIO SDL_VIDEO SDL_GPU SDL_RENDER SDL_CAMERA SDL_SENSOR SDL_POWER
    SDL_DIALOG SDL_TRAY SDL_DBUS SDL_IBUS SDL_LIBUDEV)
  set(${option} OFF CACHE BOOL "" FORCE)
endforeach()
foreach(option SDL_STATIC SDL_JOYSTICK SDL_HAPTIC SDL_HIDAPI SDL_UNIX_CONSOLE_BUILD)
  set(${option} ON CACHE BOOL "" FORCE)
endforeach()
# SDL's own sources are not ours to warn about.
set(VANTOR_SAVED_C_FLAGS "${CMAKE_C_FLAGS}")
string(APPEND CMAKE_C_FLAGS " -w")
add_subdirectory(${SDL3_SOURCE_DIR} ${CMAKE_BINARY_DIR}/third_party/sdl3 EXCLUDE_FROM_ALL SYSTEM)
set(CMAKE_C_FLAGS "${VANTOR_SAVED_C_FLAGS}")
