# Packages: `cpack` in a build folder (`make package` at the top) writes a
# Debian package and a .tar.gz of the same files. The Debian package installs
# under /usr with what Debian asks of one: stripped programs, compressed man
# pages, a copyright file and a compressed changelog.
set(KIVRA_PACKAGE_NAME kivra-pelso)
set(KIVRA_PACKAGING_DIR ${CMAKE_CURRENT_LIST_DIR})

# The changelog's first entry names this release's version, date and
# maintainer; a release bumps project(VERSION), KIVRA_RELEASE_DATE and adds an
# entry, and the configure step stops if the three disagree.
file(READ ${KIVRA_PACKAGING_DIR}/changelog changelog)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${KIVRA_PACKAGING_DIR}/changelog)
string(REGEX MATCH "^${KIVRA_PACKAGE_NAME} \\(([^)]+)\\)" _ "${changelog}")
set(changelog_version "${CMAKE_MATCH_1}")
string(REGEX MATCH "\n -- ([^\n]+ <[^>\n]+>)  [A-Z][a-z][a-z], ([0-9][0-9]?) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9])"
       _ "${changelog}")
set(KIVRA_MAINTAINER "${CMAKE_MATCH_1}")
set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(FIND months "${CMAKE_MATCH_3}" month)
math(EXPR month "${month} + 1")
if(month LESS 10)
  set(month "0${month}")
endif()
set(day "${CMAKE_MATCH_2}")
if(day LESS 10)
  set(day "0${day}")
endif()
set(changelog_date "${CMAKE_MATCH_4}-${month}-${day}")
if(NOT changelog_version STREQUAL PROJECT_VERSION OR NOT changelog_date STREQUAL KIVRA_RELEASE_DATE)
  message(FATAL_ERROR "packaging/changelog begins with version '${changelog_version}' of "
                      "${changelog_date}, but this is version ${PROJECT_VERSION} of ${KIVRA_RELEASE_DATE}")
endif()

set(doc_dir ${CMAKE_INSTALL_DATAROOTDIR}/doc/${KIVRA_PACKAGE_NAME})
install(FILES ${KIVRA_PACKAGING_DIR}/copyright DESTINATION ${doc_dir})
if(KIVRA_GZIP)
  set(changelog_gz ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
  add_custom_command(OUTPUT ${changelog_gz}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging
    COMMAND ${CMAKE_COMMAND} -E copy ${KIVRA_PACKAGING_DIR}/changelog ${CMAKE_BINARY_DIR}/packaging/changelog
    COMMAND ${KIVRA_GZIP} -9 -n -f ${CMAKE_BINARY_DIR}/packaging/changelog
    DEPENDS ${KIVRA_PACKAGING_DIR}/changelog
    VERBATIM)
  add_custom_target(package_changelog ALL DEPENDS ${changelog_gz})
  install(FILES ${changelog_gz} DESTINATION ${doc_dir})
else()
  install(FILES ${KIVRA_PACKAGING_DIR}/changelog DESTINATION ${doc_dir})
endif()

set(CPACK_PACKAGE_NAME ${KIVRA_PACKAGE_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "${KIVRA_PACKAGE_NAME} maintainers")
set(CPACK_PACKAGE_CONTACT "${KIVRA_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "C/C++ formatter and test identifier writers for DOS text files")
set(CPACK_PACKAGE_DESCRIPTION
    "kivra lays out a C or C++ source file again (indentation by depth, three
brace styles, line breaks after statements, trailing // comments moved to a
column and wrapped at a margin) and writes the result beside the source under
a name with a tilde in it; kivra-filter does the same from standard input to
standard output, for editors and scripts. pelso1 writes random identifiers
and pelso2 numbered identifiers, one per line, as test data for a hash
function. kivra, pelso1 and pelso2 talk Russian in code page 866 and read and
write DOS text files.")
set(CPACK_GENERATOR "DEB;TGZ")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
