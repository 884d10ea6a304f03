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
set(sections)
set(fenced OFF)
set(unreleased_changes OFF)
set(in_unreleased OFF)
foreach(line IN LISTS changelog)
  if(in_unreleased AND line MATCHES "[^ \t]" AND NOT line MATCHES "^## <")
    set(unreleased_changes ON)
  endif()
  if(line MATCHES "^```")
    if(fenced)
      set(fenced OFF)
    else()
      set(fenced ON)
    endif()
  elseif(NOT fenced AND line MATCHES "^## <")
    set(in_unreleased OFF)
    if(line MATCHES "^## <Unreleased>$")
      set(in_unreleased ON)
    endif()
    if(line MATCHES "${dated}|^## <Unreleased>$")
      list(APPEND sections "${line}")
    endif()
  endif()
endforeach()
list(LENGTH sections count)
if(count EQUAL 0)
  message(FATAL_ERROR "CHANGELOG.md has no section")
endif()
list(GET sections 0 newest)
if(newest MATCHES "Unreleased" AND NOT unreleased_changes AND count GREATER 1)
  list(GET sections 1 newest)  # an empty [Unreleased] above the release
endif()

# The last release's section, and the commit that dated it.
set(released_sections ${sections})
list(FILTER released_sections INCLUDE REGEX "${dated}")
if(NOT released_sections)
  message(FATAL_ERROR "CHANGELOG.md has no dated section")
endif()
list(GET released_sections 0 release)
string(REGEX REPLACE "${dated}" "\\1" last "${release}")
string(REGEX REPLACE "${dated}" "\\5-\\6-\\7" last_date "${release}")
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
    string(REPLACE "." "\\." heading "^## \\[${last}] - ${last_date}[ \t\r]*$")
    execute_process(COMMAND ${CSIDL_GIT} log -1 --format=%H "-G${heading}" -- CHANGELOG.md
                    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                    OUTPUT_VARIABLE CSIDL_RELEASE_COMMIT OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(CSIDL_RELEASE_COMMIT)
      execute_process(COMMAND ${CSIDL_GIT} rev-list --count ${CSIDL_RELEASE_COMMIT}..HEAD
                      WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                      OUTPUT_VARIABLE CSIDL_DEV_COUNT OUTPUT_STRIP_TRAILING_WHITESPACE)
      set(dev_mark dev.${CSIDL_DEV_COUNT})
    else()
      set(CSIDL_DEV_COUNT 0)
    endif()
  endif()
endif()

set(version_core ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH})
if(newest MATCHES "${dated}" AND CMAKE_MATCH_1 VERSION_EQUAL PROJECT_VERSION)
  set(CSIDL_RELEASED ON)
  set(CSIDL_DEV_COUNT 0)
  set(CSIDL_VERSION ${PROJECT_VERSION})
  set(CSIDL_DEBIAN_VERSION ${PROJECT_VERSION})
  set(dirty_mark -dirty ~dirty)
elseif(newest MATCHES "Unreleased")
  if(NOT PROJECT_VERSION VERSION_GREATER last)  # the last release must come before this one
    message(FATAL_ERROR "CHANGELOG.md has changes since ${last}: give project() the next version")
  endif()
  set(CSIDL_RELEASED OFF)
  set(CSIDL_VERSION ${PROJECT_VERSION}-${dev_mark})
  set(CSIDL_DEBIAN_VERSION ${PROJECT_VERSION}~${dev_mark})
  set(dirty_mark .dirty .dirty)
else()
  message(FATAL_ERROR "CHANGELOG.md's newest section is neither [Unreleased] nor ${PROJECT_VERSION}'s")
endif()
if(CSIDL_DIRTY)
  list(GET dirty_mark 0 mark)
  string(APPEND CSIDL_VERSION ${mark})
  list(GET dirty_mark 1 mark)
  string(APPEND CSIDL_DEBIAN_VERSION ${mark})
endif()
set(CSIDL_VERSION_QUAD ${version_core}.${CSIDL_DEV_COUNT})

# The date: of the release, or of the last one; a real day of the calendar.
string(REGEX MATCH "${dated}" release "${release}")
set(year ${CMAKE_MATCH_5})
set(month_text ${CMAKE_MATCH_6})
set(day_text ${CMAKE_MATCH_7})
set(CSIDL_RELEASE_DATE ${year}-${month_text}-${day_text})
math(EXPR month "1${month_text} - 100")
math(EXPR day "1${day_text} - 100")
set(month_days 31 28 31 30 31 30 31 31 30 31 30 31)
math(EXPR by_4 "${year} % 4")
math(EXPR by_100 "${year} % 100")
math(EXPR by_400 "${year} % 400")
if((by_4 EQUAL 0 AND NOT by_100 EQUAL 0) OR by_400 EQUAL 0)
  list(REMOVE_AT month_days 1)
  list(INSERT month_days 1 29)
endif()
if(month LESS 1 OR month GREATER 12 OR year LESS 1970)  # a package's files are dated from 1970
  message(FATAL_ERROR "CHANGELOG.md dates ${last} ${CSIDL_RELEASE_DATE}, which is no date")
endif()
math(EXPR month_index "${month} - 1")
list(GET month_days ${month_index} days_in_month)
if(day LESS 1 OR day GREATER days_in_month)
  message(FATAL_ERROR "CHANGELOG.md dates ${last} ${CSIDL_RELEASE_DATE}, which is no date")
endif()
# Days since 1970-01-01 (Howard Hinnant's days_from_civil), a Thursday.
if(month LESS_EQUAL 2)
  math(EXPR y "${year} - 1")
  math(EXPR shifted_month "${month} + 9")
else()
  set(y ${year})
  math(EXPR shifted_month "${month} - 3")
endif()
math(EXPR era "${y} / 400")
math(EXPR year_of_era "${y} - ${era} * 400")
math(EXPR day_of_year "(153 * ${shifted_month} + 2) / 5 + ${day} - 1")
math(EXPR day_of_era
     "${year_of_era} * 365 + ${year_of_era} / 4 - ${year_of_era} / 100 + ${day_of_year}")
math(EXPR days "${era} * 146097 + ${day_of_era} - 719468")
math(EXPR CSIDL_RELEASE_EPOCH "${days} * 86400")
math(EXPR weekday "(${days} + 4) % 7")
set(weekdays Sun Mon Tue Wed Thu Fri Sat)
set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(GET weekdays ${weekday} weekday)
list(GET months ${month_index} month_name)
set(CSIDL_DEBIAN_DATE "${weekday}, ${day_text} ${month_name} ${year} 00:00:00 +0000")
message(STATUS "csidl ${CSIDL_VERSION} (${CSIDL_RELEASE_DATE})")
