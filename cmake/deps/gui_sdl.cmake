# Xlib answers the desktop's font resolution (the windows' scale); its
# macros stay in the one source that calls it, built outside the batches.
find_package(X11 REQUIRED)
list(APPEND TESSARAY_DEPS_gui_sdl X11::X11)
set_source_files_properties(${PROJECT_SOURCE_DIR}/gui/sdl/ZSdlDesktop.cpp
  PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON SKIP_PRECOMPILE_HEADERS ON)
