# SDL2 makes the windows' OpenGL contexts, GLEW loads the extensions
# (framebuffer objects), GLU gives the text of an OpenGL error.
find_package(SDL2 REQUIRED)
find_package(GLEW REQUIRED)
find_package(OpenGL REQUIRED COMPONENTS OpenGL GLX)
list(APPEND TESSARAY_DEPS_platform_gl SDL2::SDL2 GLEW::GLEW OpenGL::GL OpenGL::GLU)
