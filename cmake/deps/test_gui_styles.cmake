# The built-in style's tests find the packed style and run the two style
# tools again to compare their output.
target_compile_definitions(${_exe} PRIVATE
  TESSARAY_STYLE_DIR="${TESSARAY_STYLE_DIR}"
  TESSARAY_DEJAVU_DIR="${TESSARAY_DEJAVU_DIR}"
  TESSARAY_STYLEGEN="$<TARGET_FILE:stylegen>"
  TESSARAY_STYLEPACK="$<TARGET_FILE:stylepack>")
add_dependencies(${_exe} stylegen stylepack)
