# libpng and libjpeg-turbo behind the image readers.
list(APPEND TESSARAY_DEPS_graphics png jpeg)
