# The chart: the series model (no Qt) and the widget that paints it.
add_library(chart_model STATIC chunk_pool.cpp point_store.cpp series.cpp)
target_include_directories(chart_model PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/..)

add_library(chart_view STATIC chart_view.cpp chart_view.h chart_painter.cpp chart_painter.h)
set_target_properties(chart_view PROPERTIES AUTOMOC ON)
target_link_libraries(chart_view PUBLIC chart_model Qt6::Widgets)
