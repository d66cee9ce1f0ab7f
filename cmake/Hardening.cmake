# Every build on Linux is hardened as a distribution's package build is: the build type still picks the
# optimisation and debug information, and the flags in CPPFLAGS, CXXFLAGS and LDFLAGS come after ours, so
# that a distribution's own build has the last word. The sanitizers check memory themselves and want no
# optimisation, without which fortify only warns.
option(MENSURIO_DPKG_BUILDFLAGS "Take the hardening flags from dpkg-buildflags where it is installed" ON)
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
    set(MENSURIO_CPPFLAGS "$ENV{CPPFLAGS}" CACHE STRING "Preprocessor flags, from CPPFLAGS at the first configure")
    find_program(DPKG_BUILDFLAGS dpkg-buildflags)
    if(DPKG_BUILDFLAGS AND MENSURIO_DPKG_BUILDFLAGS)
        # Debian's own flags. dpkg-buildflags runs in the source folder, whose path it maps away, so that the
        # build does not depend on where the sources lie.
        set(hardening hardening=+all)
        if(MENSURIO_SANITIZE OR MENSURIO_THREAD_SANITIZER)
            string(APPEND hardening ",-fortify")
        endif()
        foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
            execute_process(
                COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=${hardening}
                        "DEB_${kind}_MAINT_STRIP=-g -O2" ${DPKG_BUILDFLAGS} --get ${kind}
                WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                OUTPUT_VARIABLE debian_${kind} OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
        endforeach()
        set(hardened_compile "${debian_CPPFLAGS} ${debian_CXXFLAGS}")
        set(hardened_link "${debian_LDFLAGS}")
    else()
        # Without dpkg-buildflags the compiler's own options give the same protections: a strong stack
        # protector, fortified functions, a position-independent program, and relocations made read-only
        # and bound at start; the source folder's path is mapped away as dpkg-buildflags does.
        set(hardened_compile "-fstack-protector-strong -fstack-clash-protection -Wformat -Werror=format-security")
        string(APPEND hardened_compile " -ffile-prefix-map=${PROJECT_SOURCE_DIR}=.")
        set(hardened_link "-Wl,-z,relro -Wl,-z,now")
        # A distribution that sets its own level of fortify in the flags keeps it.
        if(NOT MENSURIO_SANITIZE AND NOT MENSURIO_THREAD_SANITIZER
           AND NOT "${CMAKE_CXX_FLAGS} ${MENSURIO_CPPFLAGS}" MATCHES "_FORTIFY_SOURCE")
            add_compile_definitions($<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=2>)
        endif()
        include(CheckPIESupported)
        check_pie_supported()
        set(CMAKE_POSITION_INDEPENDENT_CODE ON)
    endif()
    set(CMAKE_CXX_FLAGS "${hardened_compile} ${CMAKE_CXX_FLAGS} ${MENSURIO_CPPFLAGS}")
    set(CMAKE_EXE_LINKER_FLAGS "${hardened_link} ${CMAKE_EXE_LINKER_FLAGS}")
endif()
