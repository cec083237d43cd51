# The chart: the series model (no Qt) and the widget that paints it.
add_library(chart_model STATIC point_store.cpp series.cpp)
target_include_directories(chart_model PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/..)
