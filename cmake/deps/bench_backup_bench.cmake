# The program the backup is timed with as a fresh process: it loads only the
# shared libraries its code uses.
add_executable(backup_run ${PROJECT_SOURCE_DIR}/bench/backup_run.cpp)
target_include_directories(backup_run PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(backup_run PRIVATE ${TESSARAY_LIBS})
target_link_options(backup_run PRIVATE "LINKER:--as-needed")
add_dependencies(${name} backup_run)
