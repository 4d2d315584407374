# libFLAC decodes and encodes FLAC; libmad decodes MP3.
list(APPEND TESSARAY_DEPS_audio FLAC mad)
