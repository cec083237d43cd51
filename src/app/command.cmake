# The solve command joins the Qt-free core; the decimal separator of the regional settings
# comes from Qt Core.
target_sources(unit1_core PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/solve_command.cpp)

add_library(unit1_locale STATIC ${CMAKE_CURRENT_SOURCE_DIR}/decimal_separator.cpp)
target_include_directories(unit1_locale PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/..)
target_link_libraries(unit1_locale PUBLIC Qt6::Core)
