# Run at installation time (install(CODE) in dist/CMakeLists.txt): the manual page names the
# folder of the program's own files under the prefix the installation really goes to, which for
# the Debian package is /usr and for `cmake --install --prefix DIR` is DIR, not the configure prefix.
# In: KIBARIN_MAN_SOURCE, KIBARIN_MAN_WORK, KIBARIN_DATADIR (relative or absolute), KIBARIN_MANDIR,
# PROJECT_VERSION, KIBARIN_RELEASE_DATE.
if(IS_ABSOLUTE "${KIBARIN_DATADIR}")
  set(KIBARIN_DATA_PATH "${KIBARIN_DATADIR}/kibarin")
else()
  set(KIBARIN_DATA_PATH "${CMAKE_INSTALL_PREFIX}/${KIBARIN_DATADIR}/kibarin")
endif()
if(IS_ABSOLUTE "${KIBARIN_MANDIR}")
  set(mandir "${KIBARIN_MANDIR}")
else()
  set(mandir "${CMAKE_INSTALL_PREFIX}/${KIBARIN_MANDIR}")
endif()
configure_file("${KIBARIN_MAN_SOURCE}" "${KIBARIN_MAN_WORK}/kibarin.6" @ONLY)
# Compressed without a time stamp, so a package built twice is the same.
execute_process(COMMAND sh -c "gzip -9n -c '${KIBARIN_MAN_WORK}/kibarin.6' > '${KIBARIN_MAN_WORK}/kibarin.6.gz'"
                COMMAND_ERROR_IS_FATAL ANY)
file(INSTALL DESTINATION "${mandir}/man6" TYPE FILE FILES "${KIBARIN_MAN_WORK}/kibarin.6.gz")
