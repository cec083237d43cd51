# The main window TForm1 with its stored layout, the close button, the error display and the
# program's frame, as a library that the tests link; and the program itself. Its file name,
# Euler, gives the application title (Euler) that captions the error boxes.
add_library(unit1_window STATIC
    ${CMAKE_CURRENT_SOURCE_DIR}/application_title.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/application_title.h
    ${CMAKE_CURRENT_SOURCE_DIR}/bit_btn.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/bit_btn.h
    ${CMAKE_CURRENT_SOURCE_DIR}/chart1_view.h
    ${CMAKE_CURRENT_SOURCE_DIR}/error_display.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/error_display.h
    ${CMAKE_CURRENT_SOURCE_DIR}/pictures.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/pictures.h
    ${CMAKE_CURRENT_SOURCE_DIR}/program.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/program.h
    ${CMAKE_CURRENT_SOURCE_DIR}/unit1.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/unit1.h
    ${CMAKE_CURRENT_SOURCE_DIR}/unit1.ui
    ${CMAKE_CURRENT_SOURCE_DIR}/resources/euler.qrc
)
set_target_properties(unit1_window PROPERTIES AUTOMOC ON AUTOUIC ON AUTORCC ON)
target_include_directories(unit1_window PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/..)
target_link_libraries(unit1_window PUBLIC unit1_core unit1_locale chart_view Qt6::Widgets)

add_executable(euler ${CMAKE_CURRENT_SOURCE_DIR}/main.cpp)
set_target_properties(euler PROPERTIES OUTPUT_NAME Euler RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
target_link_libraries(euler PRIVATE unit1_window)
