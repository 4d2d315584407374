# libFLAC decodes and encodes FLAC; libmad decodes MP3.
list(APPEND TESSARAY_DEPS_audio FLAC mad)
# The file dialog stands on the windows: built outside the batches, so that a
# program that only reads audio files links (and starts) without them.
set_source_files_properties(${PROJECT_SOURCE_DIR}/audio/ZAudioFileDialog.cpp
  PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON SKIP_PRECOMPILE_HEADERS ON)
