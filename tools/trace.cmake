if(TARGET unit1_core AND TARGET unit1_locale)
  add_executable(euler-trace ${CMAKE_CURRENT_SOURCE_DIR}/trace.cpp)
  target_link_libraries(euler-trace PRIVATE unit1_core unit1_locale)
endif()
