# The XML parsers the document loading benchmark compares with.
find_package(LibXml2 REQUIRED)
find_package(pugixml REQUIRED)
target_link_libraries(${name} PRIVATE LibXml2::LibXml2 pugixml::pugixml)
