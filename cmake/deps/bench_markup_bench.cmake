# libxml2's lenient HTML parser, which the markup benchmark compares with.
find_package(LibXml2 REQUIRED)
target_link_libraries(${name} PRIVATE LibXml2::LibXml2)
