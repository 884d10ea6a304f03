# The papers that go with the POSIX program, laid out as Debian lays them out: the man page and
# the changelog gzipped (-n: no name or time stamp in them), the license as a machine-readable
# copyright file, and the package's own Debian changelog, dated as CHANGELOG.md dates the
# release.
find_program(GZIP_PROGRAM gzip REQUIRED)
set(papers_dir ${PROJECT_BINARY_DIR})
configure_file(${PROJECT_SOURCE_DIR}/csidl.1.in ${papers_dir}/csidl.1 @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/CHANGELOG.md ${papers_dir}/CHANGELOG.md COPYONLY)

# LICENSE's terms, laid out as a field of Debian's copyright format: each line indented by a
# blank, each empty line a lone dot.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE license)
string(REGEX REPLACE "^.*\nCopyright \\(c\\) [^\n]*\n\n" "" license_terms "${license}")
string(REGEX REPLACE "\n$" "" license_terms "${license_terms}")
string(REPLACE "\n\n" "\n.\n" license_terms "${license_terms}")
string(REPLACE "\n" "\n " license_terms " ${license_terms}")
string(REGEX REPLACE "^Copyright \\(c\\) " "" copyright_holders "${CSIDL_COPYRIGHT}")
configure_file(${PROJECT_SOURCE_DIR}/cmake/copyright.in ${papers_dir}/copyright @ONLY)

# Package x.y.z-1 of csidl x.y.z; a build between releases is UNRELEASED, as Debian marks it.
set(CSIDL_DEBIAN_REVISION 1)
if(CSIDL_RELEASED)
  set(CSIDL_DEBIAN_DISTRIBUTION unstable)
else()
  set(CSIDL_DEBIAN_DISTRIBUTION UNRELEASED)
endif()
configure_file(${PROJECT_SOURCE_DIR}/cmake/changelog.Debian.in ${papers_dir}/changelog.Debian @ONLY)

set(gzipped)
foreach(paper IN ITEMS csidl.1 CHANGELOG.md changelog.Debian)
  add_custom_command(OUTPUT ${papers_dir}/${paper}.gz
                     COMMAND ${GZIP_PROGRAM} -9nkf ${papers_dir}/${paper}
                     DEPENDS ${papers_dir}/${paper} VERBATIM)
  list(APPEND gzipped ${papers_dir}/${paper}.gz)
endforeach()
add_custom_target(papers ALL DEPENDS ${gzipped})

install(FILES ${papers_dir}/csidl.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# Debian's own papers, which only the .deb carries: an install names their component to get
# them (cpack does for the .deb), and a plain `cmake --install` leaves them out.
install(FILES ${papers_dir}/changelog.Debian.gz DESTINATION ${CMAKE_INSTALL_DOCDIR}
        COMPONENT debian EXCLUDE_FROM_ALL)
install(FILES ${PROJECT_SOURCE_DIR}/cmake/lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME csidl COMPONENT debian
        EXCLUDE_FROM_ALL)
install(FILES ${papers_dir}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${papers_dir}/CHANGELOG.md.gz DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME changelog.gz)
