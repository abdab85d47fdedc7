# host/jni/java/org/velvetora/engine/GameEngine.java is host/jni/java/GameEngine.java.in configured
# for the default engine class, org.velvetora.engine.GameEngine, ready for an app to copy.
#   cmake -DSOURCE_DIR=<the project> [-DWRITE=1] -P check_engine_source.cmake
# With WRITE=1 it writes the file afresh (after the template changed).
set(ENGINE_PACKAGE_LINE "package org.velvetora.engine;")
set(ENGINE_SIMPLE "GameEngine")
set(template ${SOURCE_DIR}/host/jni/java/GameEngine.java.in)
set(copy ${SOURCE_DIR}/host/jni/java/org/velvetora/engine/GameEngine.java)
string(RANDOM LENGTH 8 tag)
set(fresh ${CMAKE_CURRENT_BINARY_DIR}/GameEngine-${tag}.java)
configure_file(${template} ${fresh} @ONLY)
if(WRITE)
  file(RENAME ${fresh} ${copy})
  message(STATUS "wrote ${copy}")
  return()
endif()
file(READ ${fresh} want)
file(REMOVE ${fresh})
if(NOT EXISTS ${copy})
  message(FATAL_ERROR "${copy} is missing; write it with: cmake -DSOURCE_DIR=. -DWRITE=1 -P tests/jvm/check_engine_source.cmake")
endif()
file(READ ${copy} have)
if(NOT want STREQUAL have)
  message(FATAL_ERROR "${copy} differs from GameEngine.java.in configured for org.velvetora.engine.GameEngine; "
    "write it afresh with: cmake -DSOURCE_DIR=. -DWRITE=1 -P tests/jvm/check_engine_source.cmake")
endif()
message(STATUS "the engine class's source is the template configured for the default package")
