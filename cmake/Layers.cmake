# The project's libraries, bottom up. A library links only libraries named before it here, and
# the build holds it to that:
#  - each library lives in the folder src/<library> and no other library lives there;
#  - a library's headers are found, as "<folder>/file.h", only by targets that link it: its
#    include root in the build tree holds a link to its own folder and nothing else, and no
#    source under src/ may include a file through "../";
#  - wd_check_layers() stops the configuration when a library links one named after it, in
#    PUBLIC, PRIVATE or INTERFACE, also inside a generator expression, or when a library under
#    src/ has no place in the list;
#  - layer_check_<library> links the whole library with nothing but what it links itself, so a
#    call into a library it does not link fails to link; for every library but those in
#    WD_WIDGET_LAYERS the build then fails when that link needs Qt Widgets (Qt's PrintSupport
#    brings Widgets onto every link line, so only a real use counts);
#  - a library in WD_PLAIN_LAYERS links only libraries of that list, so neither Qt nor SQLite
#    reaches it, not even through a library it links.
# tests/layers plants each wrong arrow in a small tree and sees these checks refuse it.
if(NOT DEFINED WD_LAYERS)
  set(WD_LAYERS rules stats output diary ical sheet qt_text zone sync sheet_qt window_rules print ui single_instance cli_args)
endif()
if(NOT DEFINED WD_PLAIN_LAYERS)
  set(WD_PLAIN_LAYERS rules stats output ical sheet)
endif()
if(NOT DEFINED WD_WIDGET_LAYERS)
  set(WD_WIDGET_LAYERS ui single_instance)
endif()
set(WD_LAYERS_DIR ${CMAKE_CURRENT_LIST_DIR})

# The static library of the current folder, named as the folder; others include its headers
# as "<folder>/file.h".
function(wd_library name)
  cmake_parse_arguments(L "" "" "SOURCES" ${ARGN})
  get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  if(NOT folder STREQUAL name)
    message(FATAL_ERROR "Library ${name} lives in src/${folder}: a library has the folder of its name (cmake/Layers.cmake)")
  endif()
  add_library(${name} STATIC ${L_SOURCES})
  set(root ${CMAKE_BINARY_DIR}/include/${folder})
  if(NOT IS_SYMLINK ${root}/${folder})
    file(MAKE_DIRECTORY ${root})
    file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${root}/${folder} SYMBOLIC)
  endif()
  target_include_directories(${name} PUBLIC ${root})
endfunction()

function(wd_check_layers)
  file(GLOB folders LIST_DIRECTORIES true ${PROJECT_SOURCE_DIR}/src/*)
  foreach(folder IN LISTS folders)
    if(IS_DIRECTORY ${folder} AND EXISTS ${folder}/CMakeLists.txt)
      get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
      set(libraries "")
      foreach(t IN LISTS targets)
        get_target_property(type ${t} TYPE)
        if(type STREQUAL "STATIC_LIBRARY" OR type STREQUAL "SHARED_LIBRARY" OR type STREQUAL "OBJECT_LIBRARY"
           OR type STREQUAL "INTERFACE_LIBRARY")
          list(APPEND libraries ${t})
          if(NOT t IN_LIST WD_LAYERS)
            message(FATAL_ERROR "Library ${t} has no place in WD_LAYERS (cmake/Layers.cmake)")
          endif()
        endif()
      endforeach()
      list(LENGTH libraries count)
      if(count GREATER 1)
        message(FATAL_ERROR "${folder} holds the libraries ${libraries}: one library to a folder (cmake/Layers.cmake)")
      endif()
    endif()
  endforeach()

  # No reaching into another folder past its include root.
  file(GLOB_RECURSE sources ${PROJECT_SOURCE_DIR}/src/*.cpp ${PROJECT_SOURCE_DIR}/src/*.h ${PROJECT_SOURCE_DIR}/src/*.c)
  foreach(source IN LISTS sources)
    file(STRINGS ${source} relative REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<][^\">]*\\.\\./")
    if(relative)
      message(FATAL_ERROR "${source} includes through \"../\" (${relative}): include \"<folder>/file.h\" of a library it links (cmake/Layers.cmake)")
    endif()
  endforeach()

  set(below "")
  foreach(lib IN LISTS WD_LAYERS)
    get_target_property(links ${lib} LINK_LIBRARIES)
    get_target_property(interface ${lib} INTERFACE_LINK_LIBRARIES)
    foreach(dep IN LISTS links interface)
      # Every name in the entry, so "$<BUILD_INTERFACE:ui>" and "$<LINK_ONLY:ui>" count as ui.
      string(REGEX MATCHALL "[A-Za-z0-9_.+-]+" names "${dep}")
      foreach(name IN LISTS names)
        if(name IN_LIST WD_LAYERS AND NOT name IN_LIST below)
          message(FATAL_ERROR "${lib} links ${name}, which is not below it in WD_LAYERS (cmake/Layers.cmake)")
        endif()
      endforeach()
      if(lib IN_LIST WD_PLAIN_LAYERS AND NOT dep MATCHES "-NOTFOUND$")
        # The link itself, out of "$<BUILD_INTERFACE:...>" or "$<LINK_ONLY:...>".
        set(bare "${dep}")
        while(bare MATCHES "^\\$<[A-Z_]+:(.*)>$")
          set(bare "${CMAKE_MATCH_1}")
        endwhile()
        if(NOT bare IN_LIST WD_PLAIN_LAYERS)
          string(REPLACE ";" ", " plain "${WD_PLAIN_LAYERS}")
          message(FATAL_ERROR "${lib} links ${bare}, but ${lib} stays free of Qt and SQLite and links only ${plain} (cmake/Layers.cmake)")
        endif()
      endif()
    endforeach()
    list(APPEND below ${lib})
    add_executable(layer_check_${lib} ${WD_LAYERS_DIR}/layer_check.cpp)
    target_link_libraries(layer_check_${lib} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${lib}>")
    set_target_properties(layer_check_${lib} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/layer_check)
    if(NOT lib IN_LIST WD_WIDGET_LAYERS)
      target_link_options(layer_check_${lib} PRIVATE LINKER:--as-needed)
      add_custom_command(TARGET layer_check_${lib} POST_BUILD
                         COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:layer_check_${lib}> -DLIBRARY=${lib}
                                 -DREADELF=${CMAKE_READELF} -P ${WD_LAYERS_DIR}/no_widgets_check.cmake
                         VERBATIM)
    endif()
  endforeach()
endfunction()
