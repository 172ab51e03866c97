# Builds a tree of three libraries, low (kept free of Qt) -> mid -> top (and a Qt one, print,
# below top), once as it should be and once per planted fault, with the project's
# cmake/Layers.cmake.
# LAYERS, WORK, GENERATOR, CXX, QT_DIR.
cmake_minimum_required(VERSION 3.25)

function(write_tree dir)
  file(REMOVE_RECURSE ${dir})
  file(WRITE ${dir}/CMakeLists.txt "cmake_minimum_required(VERSION 3.25)
project(planted LANGUAGES CXX)
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_AUTOMOC OFF)
find_package(Qt6 REQUIRED COMPONENTS Core Gui Widgets PrintSupport)
set(WD_LAYERS low mid print top)
set(WD_PLAIN_LAYERS low)
set(WD_WIDGET_LAYERS top)
include(${LAYERS})
add_subdirectory(src/low)
add_subdirectory(src/mid)
add_subdirectory(src/print)
add_subdirectory(src/top)
wd_check_layers()
")
  file(WRITE ${dir}/src/low/CMakeLists.txt "wd_library(low SOURCES low.cpp)\n")
  file(WRITE ${dir}/src/low/low.h "#pragma once\nint Low();\n")
  file(WRITE ${dir}/src/low/low.cpp "#include \"low/low.h\"\nint Low() { return 1; }\n")
  file(WRITE ${dir}/src/mid/CMakeLists.txt "wd_library(mid SOURCES mid.cpp)\ntarget_link_libraries(mid PUBLIC low)\n")
  file(WRITE ${dir}/src/mid/mid.h "#pragma once\nint Mid();\n")
  file(WRITE ${dir}/src/mid/mid.cpp "#include \"mid/mid.h\"\n#include \"low/low.h\"\nint Mid() { return Low() + 1; }\n")
  # Printing links PrintSupport, which brings Widgets onto the link line, and uses only QPrinter.
  file(WRITE ${dir}/src/print/CMakeLists.txt "wd_library(print SOURCES print.cpp)\ntarget_link_libraries(print PUBLIC mid Qt6::PrintSupport)\n")
  file(WRITE ${dir}/src/print/print.cpp "#include <QPrinter>\nint Pages() { QPrinter p; return p.fromPage(); }\n")
  file(WRITE ${dir}/src/top/CMakeLists.txt "wd_library(top SOURCES top.cpp)\ntarget_link_libraries(top PUBLIC print Qt6::Widgets)\n")
  file(WRITE ${dir}/src/top/top.cpp "#include \"mid/mid.h\"\n#include <QWidget>\nint Top() { QWidget w; return Mid(); }\n")
endfunction()

# Configures and builds dir; sets ok and log in the caller.
function(build dir)
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${dir} -B ${dir}/build -G ${GENERATOR} -DCMAKE_CXX_COMPILER=${CXX}
                          -DQt6_DIR=${QT_DIR}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(rc EQUAL 0)
    execute_process(COMMAND ${CMAKE_COMMAND} --build ${dir}/build -j 2
                    RESULT_VARIABLE rc OUTPUT_VARIABLE out2 ERROR_VARIABLE err2)
    string(APPEND out "${out2}")
    string(APPEND err "${err2}")
  endif()
  if(rc EQUAL 0)
    set(ok TRUE PARENT_SCOPE)
  else()
    set(ok FALSE PARENT_SCOPE)
  endif()
  set(log "${out}${err}" PARENT_SCOPE)
endfunction()

set(failures 0)
# name | file to change (under the tree) | its new text (% for a semicolon, which would split
# the list) | what the guard must say
set(cases
  "upward link|src/low/CMakeLists.txt|wd_library(low SOURCES low.cpp)\ntarget_link_libraries(low PRIVATE mid)\n|low links mid, which is not below it"
  "upward link in a generator expression|src/low/CMakeLists.txt|wd_library(low SOURCES low.cpp)\ntarget_link_libraries(low PUBLIC $<BUILD_INTERFACE:mid>)\n|low links mid, which is not below it"
  "upward link as INTERFACE|src/low/CMakeLists.txt|wd_library(low SOURCES low.cpp)\ntarget_link_libraries(low INTERFACE mid)\n|low links mid, which is not below it"
  "relative include across folders|src/low/low.cpp|#include \"../mid/mid.h\"\nint Low() { return 1% }\n|includes through \"../\""
  "two libraries in one folder|src/mid/CMakeLists.txt|wd_library(mid SOURCES mid.cpp)\ntarget_link_libraries(mid PUBLIC low)\nadd_library(low2 STATIC mid.cpp)\ntarget_link_libraries(low2 PUBLIC low)\n|no place in WD_LAYERS"
  "a library in another's folder|src/mid/CMakeLists.txt|add_library(mid STATIC mid.cpp)\nwd_library(low SOURCES mid.cpp)\n|a library has the folder of its name"
  "a call into a library not linked|src/low/low.cpp|#include \"low/low.h\"\nint Mid()%\nint Low() { return Mid()% }\n|undefined reference"
  "an include of a library not linked|src/low/low.cpp|#include \"mid/mid.h\"\nint Low() { return 1% }\n|mid/mid.h: No such file"
  "Qt in a library kept free of it|src/low/CMakeLists.txt|wd_library(low SOURCES low.cpp)\ntarget_link_libraries(low PRIVATE Qt6::Core)\n|low links Qt6::Core, but low stays free of Qt"
  "Qt in a plain library through a generator expression|src/low/CMakeLists.txt|wd_library(low SOURCES low.cpp)\ntarget_link_libraries(low PUBLIC $<BUILD_INTERFACE:Qt6::Core>)\n|low links Qt6::Core, but low stays free of Qt"
  "Qt Widgets below the windows|src/print/print.cpp|#include <QWidget>\nint Pages() { QWidget w% return w.width()% }\n|Library print needs Qt Widgets"
)

write_tree(${WORK}/sound)
build(${WORK}/sound)
if(NOT ok)
  message(SEND_ERROR "The tree without a plant does not build:\n${log}")
  math(EXPR failures "${failures} + 1")
endif()

set(i 0)
foreach(c IN LISTS cases)
  string(REPLACE "|" ";" parts "${c}")
  list(GET parts 0 name)
  list(GET parts 1 file)
  list(GET parts 2 text)
  list(GET parts 3 expected)
  string(REPLACE "%" ";" text "${text}")
  math(EXPR i "${i} + 1")
  set(dir ${WORK}/case${i})
  write_tree(${dir})
  file(WRITE ${dir}/${file} "${text}")
  build(${dir})
  # CMake folds long messages over lines.
  string(REGEX REPLACE "[ \t\n]+" " " flat "${log}")
  if(ok)
    message(SEND_ERROR "${name}: the guard let it pass")
    math(EXPR failures "${failures} + 1")
  elseif(NOT flat MATCHES "${expected}")
    message(SEND_ERROR "${name}: refused, but not by the guard (wanted \"${expected}\"):\n${log}")
    math(EXPR failures "${failures} + 1")
  else()
    message(STATUS "refused: ${name}")
  endif()
endforeach()
if(failures)
  message(FATAL_ERROR "${failures} case(s) wrong")
endif()
