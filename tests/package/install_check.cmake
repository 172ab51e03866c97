# Installs the build in BUILD_DIR under ROOT (prefix /usr) and checks the result.
file(REMOVE_RECURSE ${ROOT})
execute_process(COMMAND ${CMAKE_COMMAND} -E env DESTDIR=${ROOT} ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix /usr
                RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${rc}")
endif()

set(expected
    usr/bin/wendeldag
    usr/bin/wendeldag-cli
    usr/share/applications/nl.wendeldag.Wendeldag.desktop
    usr/share/metainfo/nl.wendeldag.Wendeldag.metainfo.xml
    usr/share/icons/hicolor/scalable/apps/wendeldag.svg
    usr/share/man/man1/wendeldag.1.gz
    usr/share/man/man1/wendeldag-cli.1.gz
    usr/share/bash-completion/completions/wendeldag-cli
    usr/share/doc/wendeldag/copyright
    usr/share/doc/wendeldag/changelog.gz
    usr/share/lintian/overrides/wendeldag)
foreach(size 16 32 48 64 128 256)
  list(APPEND expected usr/share/icons/hicolor/${size}x${size}/apps/wendeldag.png)
endforeach()
foreach(f IN LISTS expected)
  if(NOT EXISTS ${ROOT}/${f})
    message(SEND_ERROR "not installed: /${f}")
  endif()
endforeach()

# Each PNG has the size its directory says.
foreach(size 16 32 48 64 128 256)
  file(READ ${ROOT}/usr/share/icons/hicolor/${size}x${size}/apps/wendeldag.png header LIMIT 24 HEX)
  string(SUBSTRING "${header}" 32 16 dims)
  string(SUBSTRING "${header}" 0 16 magic)
  if(NOT magic STREQUAL "89504e470d0a1a0a")
    message(SEND_ERROR "${size}x${size}/apps/wendeldag.png is not a PNG")
  endif()
  string(SUBSTRING "${dims}" 0 8 wd)
  string(SUBSTRING "${dims}" 8 8 hd)
  math(EXPR w "0x${wd}")
  math(EXPR h "0x${hd}")
  if(NOT w EQUAL size OR NOT h EQUAL size)
    message(SEND_ERROR "${size}x${size}/apps/wendeldag.png is ${w}x${h}")
  endif()
endforeach()

execute_process(COMMAND ${APPSTREAMCLI} validate-tree --no-net --explain ${ROOT}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  message(SEND_ERROR "appstreamcli validate-tree:\n${out}")
endif()

execute_process(COMMAND ${ROOT}/usr/bin/wendeldag-cli days 2000-01-01 2000-01-01
                RESULT_VARIABLE rc OUTPUT_VARIABLE out)
if(NOT rc EQUAL 0 OR NOT out MATCHES "2000-01-01,7,52,Nieuwjaar,groen,rood,blauw")
  message(SEND_ERROR "installed wendeldag-cli: ${rc}\n${out}")
endif()
