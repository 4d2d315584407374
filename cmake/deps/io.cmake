# zlib and bzip2 behind the compressing streams.
list(APPEND TESSARAY_DEPS_io z bz2)
