# The project's libraries, bottom up. A library links only libraries named before it here, and
# the build holds it to that three ways:
#  - a library's headers are found, as "<folder>/file.h", only by targets that link it: its
#    include root in the build tree holds a link to its own folder and nothing else;
#  - wd_check_layers() stops the configuration when a library links one named after it, or
#    when a library under src/ has no place in the list;
#  - layer_check_<library> links the whole library with nothing but what it links itself, so a
#    call into a library it does not link fails to link.
set(WD_LAYERS rules stats output diary ical sheet zone sheet_qt window_rules print ui single_instance cli_args)

# A static library of the current folder (or of FOLDER) whose headers others include as
# "<folder>/file.h".
function(wd_library name)
  cmake_parse_arguments(L "" "FOLDER" "SOURCES" ${ARGN})
  if(NOT L_FOLDER)
    get_filename_component(L_FOLDER ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  endif()
  add_library(${name} STATIC ${L_SOURCES})
  set(root ${CMAKE_BINARY_DIR}/include/${L_FOLDER})
  if(NOT IS_SYMLINK ${root}/${L_FOLDER})
    file(MAKE_DIRECTORY ${root})
    file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${root}/${L_FOLDER} SYMBOLIC)
  endif()
  target_include_directories(${name} PUBLIC ${root})
endfunction()

function(wd_check_layers)
  file(GLOB folders LIST_DIRECTORIES true ${PROJECT_SOURCE_DIR}/src/*)
  foreach(folder IN LISTS folders)
    if(IS_DIRECTORY ${folder} AND EXISTS ${folder}/CMakeLists.txt)
      get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
      foreach(t IN LISTS targets)
        get_target_property(type ${t} TYPE)
        if(type STREQUAL "STATIC_LIBRARY" AND NOT t IN_LIST WD_LAYERS)
          message(FATAL_ERROR "Library ${t} has no place in WD_LAYERS (cmake/Layers.cmake)")
        endif()
      endforeach()
    endif()
  endforeach()

  set(below "")
  foreach(lib IN LISTS WD_LAYERS)
    get_target_property(links ${lib} LINK_LIBRARIES)
    foreach(dep IN LISTS links)
      if(dep IN_LIST WD_LAYERS AND NOT dep IN_LIST below)
        message(FATAL_ERROR "${lib} links ${dep}, which is not below it in WD_LAYERS (cmake/Layers.cmake)")
      endif()
    endforeach()
    list(APPEND below ${lib})
    add_executable(layer_check_${lib} ${PROJECT_SOURCE_DIR}/cmake/layer_check.cpp)
    target_link_libraries(layer_check_${lib} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${lib}>")
    set_target_properties(layer_check_${lib} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/layer_check)
  endforeach()
endfunction()
