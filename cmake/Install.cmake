# Installing: every program of the suite into bin/, a manual page for each
# into man1/ (gzip-compressed at build time, as Debian keeps them), the
# README and the sample address files into the documentation directory.
# `cpack -G DEB` makes the Debian package quillbox of the same files, its
# dependencies found by dpkg-shlibdeps from the libraries the programs load.
# The documentation goes under the package's name, not the project's.
set(CMAKE_INSTALL_DOCDIR share/doc/quillbox CACHE PATH "Documentation directory")
include(GNUInstallDirs)

set(QBX_PROGRAMS quillbox phonebook firmbook homebook reminder alarm calendar chimebox chimeset
                 qbxsetup)
install(TARGETS ${QBX_PROGRAMS} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# One page per program, man/<program>.1; a program without one stops the
# configuration here rather than installing without it.
find_program(QBX_GZIP gzip REQUIRED)
set(qbx_pages)
foreach(program IN LISTS QBX_PROGRAMS)
  set(source ${PROJECT_SOURCE_DIR}/man/${program}.1)
  if(NOT EXISTS ${source})
    message(FATAL_ERROR "The program ${program} has no manual page man/${program}.1")
  endif()
  set(page ${PROJECT_BINARY_DIR}/man/${program}.1)
  # -n keeps the name and time out of the archive: the same page gives the
  # same bytes in every build.
  add_custom_command(OUTPUT ${page}.gz
                     COMMAND ${CMAKE_COMMAND} -E copy ${source} ${page}
                     COMMAND ${QBX_GZIP} -9nf ${page}
                     DEPENDS ${source}
                     COMMENT "Compressing the manual page ${program}.1")
  list(APPEND qbx_pages ${page}.gz)
endforeach()
add_custom_target(manual_pages ALL DEPENDS ${qbx_pages})
install(FILES ${qbx_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${PROJECT_SOURCE_DIR}/tools/qbxsetup/demo_contacts.csv
              ${PROJECT_SOURCE_DIR}/tools/qbxsetup/demo_private.csv
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)

set(CPACK_PACKAGE_NAME quillbox)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "office manager for the text terminal: address books, reminders, alarms, calendar")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "The Quillbox keeps a company and a private address book shared by several\n\
workstations, with a phone book of both, reminders, alarms that pop up over\n\
whatever program runs in the terminal, and a five-year calendar. Its screens,\n\
keys and data files are those of the DOS suite it comes from.")
set(QBX_PACKAGE_MAINTAINER "The Quillbox maintainers <quillbox@localhost>"
    CACHE STRING "The Maintainer field of the Debian package")
set(CPACK_PACKAGE_CONTACT ${QBX_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Notes open in an editor when JOT.EXE is not there, and printing goes to lp
# when QBX_LPT1 names no printer.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "editor, cups-client")
# Debian's calendar package has a program and a page of the same name.
set(CPACK_DEBIAN_PACKAGE_CONFLICTS calendar)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
include(CPack)

if(QBX_TESTS)
  add_test(NAME ManualPagesLint
           COMMAND ${CMAKE_COMMAND} -DCHECK=lint -DPAGES_DIR=${PROJECT_SOURCE_DIR}/man -P
                   ${PROJECT_SOURCE_DIR}/cmake/manual_pages.cmake)
  add_test(NAME ManualPageOfQbxsetupCommands
           COMMAND ${CMAKE_COMMAND} -DCHECK=commands -DPAGES_DIR=${PROJECT_SOURCE_DIR}/man
                   -DQBXSETUP=$<TARGET_FILE:qbxsetup> -P
                   ${PROJECT_SOURCE_DIR}/cmake/manual_pages.cmake)
  # Both install the build tree's files (cmake --install writes its manifest
  # into the build directory): one at a time. The programs end by Esc, but
  # the leak check stays off as in every test of programs under tmux.
  foreach(mode install package)
    set(name InstalledSuite_${mode})
    add_test(NAME ${name} COMMAND ${PROJECT_SOURCE_DIR}/cmake/installed_suite_test.sh ${mode}
                                  ${PROJECT_BINARY_DIR})
    set_tests_properties(${name} PROPERTIES RESOURCE_LOCK build_tree_install TIMEOUT 300
                         ENVIRONMENT_MODIFICATION "ASAN_OPTIONS=string_append::detect_leaks=0")
  endforeach()
endif()
