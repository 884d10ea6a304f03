# What version a build is, and its date, from CHANGELOG.md. A release commit gives project()'s
# version a dated section, `## [x.y.z] - YYYY-MM-DD`, as the changelog's newest (an empty
# `## [Unreleased]` may stand above it, as Keep a Changelog keeps one). Between releases the
# newest section is `## [Unreleased]`, with the changes since, and project() names the next
# version, which the build carries with a pre-release mark that sorts before that release and
# counts the commits since the last one (`dev.N`; `dev.nogit` for sources without their git
# history). Headings inside fenced code are not sections. CSIDL_DIRTY marks a build of sources
# with uncommitted changes, so that it cannot pass for the commit's own build:
#   CSIDL_VERSION         x.y.z, x.y.z-dev.N between releases (Semantic Versioning), -dirty or
#                         .dirty added for uncommitted changes
#   CSIDL_DEBIAN_VERSION  the same in Debian's order: x.y.z, x.y.z~dev.N, ~dirty or .dirty
#   CSIDL_DEV_COUNT       N, the commits since the last release (0 for a release or without git)
#   CSIDL_VERSION_QUAD    x.y.z.N, as Windows writes a version
#   CSIDL_RELEASED        whether this is the release itself
#   CSIDL_RELEASE_COMMIT  the commit that dated the last release's section, where git knows it
#   CSIDL_RELEASE_DATE    the date of the release, or between releases of the last one
#   CSIDL_RELEASE_EPOCH   that date in seconds since 1970, which dates the packages' files
#   CSIDL_DEBIAN_DATE     that date as a Debian changelog writes it
option(CSIDL_DIRTY "The sources have uncommitted changes: mark the version so" OFF)

# The changelog's lines, with the bytes that CMake's lists give a meaning made harmless: only
# headings are read, so `[` and `]` become `<` and `>`.
# An editor's byte order mark and blanks or a CR at the end of a heading change nothing.
file(READ ${PROJECT_SOURCE_DIR}/CHANGELOG.md changelog)
file(READ ${PROJECT_SOURCE_DIR}/CHANGELOG.md start LIMIT 3 HEX)
if(start STREQUAL "efbbbf")
  string(SUBSTRING "${changelog}" 3 -1 changelog)
endif()
string(REGEX REPLACE "[ \t\r]+\n" "\n" changelog "${changelog}")
string(REPLACE ";" "," changelog "${changelog}")
string(REPLACE "[" "<" changelog "${changelog}")
string(REPLACE "]" ">" changelog "${changelog}")
string(REPLACE "\n" ";" changelog "${changelog}")
# A version's numbers have no leading zeros (Semantic Versioning): 1.01.0 is no version.
set(number "(0|[1-9][0-9]*)")
set(dated "^## <(${number}\\.${number}\\.${number})> - ([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])$")
set(sections)  # the headings of [Unreleased] and of the dated sections, newest first
set(fenced OFF)
set(unreleased_changes OFF)
foreach(line IN LISTS changelog)
  if(line MATCHES "^```")
    if(fenced)
      set(fenced OFF)
    else()
      set(fenced ON)
    endif()
  elseif(NOT fenced AND line MATCHES "^## <")
    if(line MATCHES "${dated}|^## <Unreleased>$")
      list(APPEND sections "${line}")
    endif()
  elseif(sections STREQUAL "## <Unreleased>" AND line MATCHES "[^ \t]")
    set(unreleased_changes ON)  # a line in [Unreleased], the newest section
  endif()
endforeach()
if(NOT sections)
  message(FATAL_ERROR "CHANGELOG.md has no section")
endif()

# The last release's section, and the commit that dated it.
set(released_sections ${sections})
list(FILTER released_sections INCLUDE REGEX "${dated}")
if(NOT released_sections)
  message(FATAL_ERROR "CHANGELOG.md has no dated section")
endif()
list(GET released_sections 0 release)
list(GET sections 0 newest)
if(newest MATCHES "Unreleased" AND NOT unreleased_changes)
  set(newest "${release}")  # an empty [Unreleased] above the release
endif()
string(REGEX MATCH "${dated}" release "${release}")
set(last ${CMAKE_MATCH_1})
set(year ${CMAKE_MATCH_5})
set(CSIDL_RELEASE_DATE ${year}-${CMAKE_MATCH_6}-${CMAKE_MATCH_7})
math(EXPR month "1${CMAKE_MATCH_6} - 100")  # 08 and 09, read as they are written
math(EXPR day "1${CMAKE_MATCH_7} - 100")
set(CSIDL_RELEASE_COMMIT "")
set(CSIDL_DEV_COUNT 0)
set(dev_mark dev.nogit)
find_program(CSIDL_GIT git)
if(CSIDL_GIT)
  execute_process(COMMAND ${CSIDL_GIT} rev-parse --show-toplevel --is-shallow-repository
                  WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} RESULT_VARIABLE failed
                  OUTPUT_VARIABLE repository ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
  string(REPLACE "\n" ";" repository "${repository}")
  if(NOT failed)
    list(GET repository 0 top)
    list(GET repository 1 shallow)
    get_filename_component(source_dir ${PROJECT_SOURCE_DIR} REALPATH)  # CMake 3.18 has no REAL_PATH
    get_filename_component(top ${top} REALPATH)
  endif()
  if(NOT failed AND top STREQUAL source_dir AND shallow STREQUAL "false")
    # The commit that wrote the heading as a heading, a line of its own: not one whose notes
    # quote it.
    string(REPLACE "." "\\." heading "^## \\[${last}] - ${CSIDL_RELEASE_DATE}[ \t\r]*$")
    execute_process(COMMAND ${CSIDL_GIT} log -1 --format=%H "-G${heading}" -- CHANGELOG.md
                    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                    OUTPUT_VARIABLE CSIDL_RELEASE_COMMIT OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(CSIDL_RELEASE_COMMIT)
      execute_process(COMMAND ${CSIDL_GIT} rev-list --count ${CSIDL_RELEASE_COMMIT}..HEAD
                      WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                      OUTPUT_VARIABLE CSIDL_DEV_COUNT OUTPUT_STRIP_TRAILING_WHITESPACE)
      set(dev_mark dev.${CSIDL_DEV_COUNT})
    endif()
  endif()
endif()

if(newest MATCHES "${dated}" AND CMAKE_MATCH_1 VERSION_EQUAL PROJECT_VERSION)
  set(CSIDL_RELEASED ON)
  set(CSIDL_DEV_COUNT 0)
  set(CSIDL_VERSION ${PROJECT_VERSION})
  set(CSIDL_DEBIAN_VERSION ${PROJECT_VERSION})
  set(dirty -dirty ~dirty)  # each sorts before the release
elseif(newest MATCHES "Unreleased")
  if(NOT PROJECT_VERSION VERSION_GREATER last)  # the last release must come before this one
    message(FATAL_ERROR "CHANGELOG.md has changes since ${last}: give project() the next version")
  endif()
  set(CSIDL_RELEASED OFF)
  set(CSIDL_VERSION ${PROJECT_VERSION}-${dev_mark})
  set(CSIDL_DEBIAN_VERSION ${PROJECT_VERSION}~${dev_mark})
  set(dirty .dirty .dirty)
else()
  message(FATAL_ERROR "CHANGELOG.md's newest section is neither [Unreleased] nor ${PROJECT_VERSION}'s")
endif()
if(CSIDL_DIRTY)
  list(GET dirty 0 mark)
  string(APPEND CSIDL_VERSION ${mark})
  list(GET dirty 1 mark)
  string(APPEND CSIDL_DEBIAN_VERSION ${mark})
endif()
set(CSIDL_VERSION_QUAD ${PROJECT_VERSION}.${CSIDL_DEV_COUNT})

# The date, of the release or of the last one, in seconds since 1970 (from its Julian day number;
# a package's files are dated from 1970). CMake writes that second back as a date
# (string(TIMESTAMP) takes SOURCE_DATE_EPOCH for the time): a day that is not in the calendar
# comes back as another.
if(year LESS 1970)
  message(FATAL_ERROR "CHANGELOG.md dates ${last} ${CSIDL_RELEASE_DATE}, which is no date")
endif()
math(EXPR early "(14 - ${month}) / 12")  # January and February count with the year before
math(EXPR y "${year} + 4800 - ${early}")
math(EXPR days "${day} + (153 * (${month} + 12 * ${early} - 3) + 2) / 5 + 365 * ${y} + ${y} / 4 \
                - ${y} / 100 + ${y} / 400 - 32045 - 2440588")
math(EXPR CSIDL_RELEASE_EPOCH "${days} * 86400")
set(outer_epoch "$ENV{SOURCE_DATE_EPOCH}")
set(ENV{SOURCE_DATE_EPOCH} ${CSIDL_RELEASE_EPOCH})
string(TIMESTAMP written "%Y-%m-%d" UTC)
string(TIMESTAMP CSIDL_DEBIAN_DATE "%a, %d %b %Y 00:00:00 +0000" UTC)
if(outer_epoch STREQUAL "")
  unset(ENV{SOURCE_DATE_EPOCH})
else()
  set(ENV{SOURCE_DATE_EPOCH} "${outer_epoch}")
endif()
if(NOT written STREQUAL CSIDL_RELEASE_DATE)
  message(FATAL_ERROR "CHANGELOG.md dates ${last} ${CSIDL_RELEASE_DATE}, which is no date")
endif()
message(STATUS "csidl ${CSIDL_VERSION} (${CSIDL_RELEASE_DATE})")
