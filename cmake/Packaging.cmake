# `cpack -G DEB` in the build folder makes varnolite_<version>_<arch>.deb of
# what `cmake --install` puts in place, under /usr, its library dependencies
# found by dpkg-shlibdeps.
set(VARNOLITE_MAINTAINER "Varnolite developers <maintainers@varnolite.org>"
    CACHE STRING "The packages' maintainer, name and mail address")

set(CPACK_PACKAGE_NAME varnolite)
set(CPACK_PACKAGE_VENDOR "Varnolite")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${VARNOLITE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "turn pictures into pages painted with coloured text")
set(CPACK_PACKAGE_DESCRIPTION
    "Varnolite samples a picture on a grid and paints each sample with one\n"
    "character of a text in the pixel's colour, as a web page. The desktop\n"
    "program shows the page as it is made, and varnolite-convert does the same\n"
    "from the command line, and shows pictures as coloured text on a terminal.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${PROJECT_HOMEPAGE_URL})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Debian's rules for what a package holds besides the program: compressed
# manual pages, a changelog and a copyright file (cmake/PackageDocs.cmake).
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/PackageDocs.cmake)
set(CPACK_VARNOLITE_DOCS_DIR ${CMAKE_CURRENT_LIST_DIR}/../desktop)
include(CPack)
