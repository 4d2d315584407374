# libpng, libjpeg-turbo, libtiff and giflib behind the image readers;
# FreeType renders the fonts.
find_package(Freetype REQUIRED)
list(APPEND TESSARAY_DEPS_graphics png jpeg tiff gif Freetype::Freetype)
