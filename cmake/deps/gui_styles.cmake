# The default style. tools/stylegen draws the images of
# resources/style/shapes; tools/stylepack packs them with the definition and
# the DejaVu fonts into the style library (also left in the build tree as
# generated/style/Lumeno.zstyle) and writes this folder's two generated
# sources: the built-in resource library, and the icon, cursor and keyboard
# images. Each is its own unit, outside the batches, so a changed style
# recompiles only itself.
set(TESSARAY_STYLE_DIR ${PROJECT_BINARY_DIR}/generated/style)
set(TESSARAY_DEJAVU_DIR /usr/share/fonts/truetype/dejavu CACHE PATH
  "Folder of DejaVuSans.ttf and DejaVuSans-Bold.ttf (Debian's fonts-dejavu-core)")
file(GLOB _style_shapes CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/resources/style/shapes/*.shapes)
add_custom_command(
  OUTPUT ${TESSARAY_STYLE_DIR}/images/stylegen.stamp
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${TESSARAY_STYLE_DIR}/images
  COMMAND stylegen ${PROJECT_SOURCE_DIR}/resources/style/shapes ${TESSARAY_STYLE_DIR}/images
  DEPENDS stylegen ${_style_shapes}
  COMMENT "Drawing the style's images"
  VERBATIM)
set(_style_sources ${TESSARAY_STYLE_DIR}/ZBuiltInLibraryData.cpp ${TESSARAY_STYLE_DIR}/ZBuiltInImageData.cpp)
add_custom_command(
  OUTPUT ${_style_sources} ${TESSARAY_STYLE_DIR}/Lumeno.zstyle
  COMMAND stylepack ${PROJECT_SOURCE_DIR}/resources/style/definition.xml ${TESSARAY_STYLE_DIR}/images
    ${TESSARAY_DEJAVU_DIR} ${PROJECT_SOURCE_DIR}/resources/style/DejaVu-copyright.txt ${TESSARAY_STYLE_DIR}
  DEPENDS stylepack ${TESSARAY_STYLE_DIR}/images/stylegen.stamp ${PROJECT_SOURCE_DIR}/resources/style/definition.xml
    ${PROJECT_SOURCE_DIR}/resources/style/DejaVu-copyright.txt
    ${TESSARAY_DEJAVU_DIR}/DejaVuSans.ttf ${TESSARAY_DEJAVU_DIR}/DejaVuSans-Bold.ttf
  COMMENT "Packing the default style"
  VERBATIM)
set_source_files_properties(${_style_sources} PROPERTIES GENERATED ON
  SKIP_UNITY_BUILD_INCLUSION ON SKIP_PRECOMPILE_HEADERS ON)
target_sources(tz_gui_styles PRIVATE ${_style_sources})
