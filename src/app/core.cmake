# Unit1 without Qt. More sources of Unit1 join this list.
set(UNIT1_CORE_SOURCES
    plot_node.cpp
)
add_library(unit1_core STATIC ${UNIT1_CORE_SOURCES})
target_include_directories(unit1_core PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/..)
target_link_libraries(unit1_core PUBLIC chart_model solver runtime)
