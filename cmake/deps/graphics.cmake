# libpng, libjpeg-turbo, libtiff and giflib behind the image readers.
list(APPEND TESSARAY_DEPS_graphics png jpeg tiff gif)
