# Fails the configuration when an include points up a layer:
#  - platform/ includes no subsystem folder and never app/ or cli/;
#  - no folder but app/ (and the tests) includes anything from app/;
#  - the core (desklab_core) includes no header of the GUI target and no widget, print or
#    chart module of Qt, so desklab-cli can link the core alone;
#  - inside platform/, the rooms stay apart: the database layer (db/) includes no report
#    engine or window kit header, the report engine (report/) no window kit header, the
#    shared pieces at platform/'s top no room, and nothing but the window kit (ui/) and the
#    report preview includes a widget, print or chart header.
#
# Run as a script (cmake -DLAYER_ROOT=DIR -P CheckLayers.cmake) it checks the folder rules of
# the tree at DIR alone; the tests plant a stray include in a small tree this way.

if(CMAKE_SCRIPT_MODE_FILE)
  cmake_minimum_required(VERSION 3.20)
endif()

set(_subsystems answers register questionnaire results charts utilities)

function(_desklab_includes file out)
  file(STRINGS "${file}" _lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
  set(_found)
  foreach(_line IN LISTS _lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]+)[\">].*$" "\\1" _inc "${_line}")
    list(APPEND _found "${_inc}")
  endforeach()
  set(${out} "${_found}" PARENT_SCOPE)
endfunction()

set(_widget_header_regex
  "^(Qt(Widgets|PrintSupport|Charts)/.*|Q(Widget|Dialog|MainWindow|Application|MessageBox|Printer|PrinterInfo|Chart[A-Za-z]*|[A-Za-z]*Widget|Push[A-Za-z]*|Line[Ee]dit|Label|Layout|[HVG]BoxLayout|GridLayout|ToolBar|MenuBar|Menu|Action|FileDialog|ScrollArea|TableView|ListView|ComboBox|CheckBox|RadioButton|SpinBox)(\\.h)?)$")

# Which room of platform/ a file path lies in: db, report, ui, top (platform/'s own files) or
# nothing when the path is not in platform/.
function(_desklab_platform_room path out)
  set(_room "")
  if(path MATCHES "^platform/(db|report|ui)/")
    set(_room "${CMAKE_MATCH_1}")
  elseif(path MATCHES "^platform/[^/]+$")
    set(_room "top")
  endif()
  set(${out} "${_room}" PARENT_SCOPE)
endfunction()

# The rules between platform/'s rooms for one include of one file.
function(_desklab_room_error rel inc out)
  set(_error "")
  _desklab_platform_room("${rel}" _from)
  _desklab_platform_room("${inc}" _to)
  if(_from STREQUAL "db" AND _to MATCHES "^(report|ui)$")
    set(_error "${rel} (database layer) includes ${inc}")
  elseif(_from STREQUAL "report" AND _to STREQUAL "ui" AND NOT rel MATCHES "/ReportPreview\\.")
    set(_error "${rel} (report engine) includes ${inc}")
  elseif(_from STREQUAL "top" AND _to MATCHES "^(db|report|ui)$")
    set(_error "${rel} (platform's shared pieces) includes ${inc}")
  elseif(_from MATCHES "^(db|report|top)$" AND NOT rel MATCHES "/ReportPreview\\."
         AND inc MATCHES "${_widget_header_regex}")
    set(_error "${rel} includes the widget header ${inc}; only the window kit and the preview may")
  endif()
  set(${out} "${_error}" PARENT_SCOPE)
endfunction()

# The folder rules over every source file under root; the errors found go to out.
function(desklab_folder_layer_errors root out)
  set(_errors)
  file(GLOB_RECURSE _all RELATIVE "${root}" "${root}/*.h" "${root}/*.cpp")
  foreach(_rel IN LISTS _all)
    if(_rel MATCHES "^(build|tests|bench|tools|fuzz)[^/]*/")
      continue()
    endif()
    string(REGEX MATCH "^[^/]+" _folder "${_rel}")
    _desklab_includes("${root}/${_rel}" _incs)
    foreach(_inc IN LISTS _incs)
      string(REGEX MATCH "^[^/]+" _target "${_inc}")
      _desklab_room_error("${_rel}" "${_inc}" _room_error)
      if(_folder STREQUAL "platform" AND (_target IN_LIST _subsystems OR _target MATCHES "^(app|cli|resources)$"))
        list(APPEND _errors "${_rel} (platform) includes ${_inc}")
      elseif(_room_error)
        list(APPEND _errors "${_room_error}")
      elseif(NOT _folder STREQUAL "app" AND _target STREQUAL "app")
        list(APPEND _errors "${_rel} includes ${_inc} from the main window's folder")
      elseif(NOT _folder STREQUAL "cli" AND _target STREQUAL "cli")
        list(APPEND _errors "${_rel} includes ${_inc} from the command-line companion")
      endif()
    endforeach()
  endforeach()
  set(${out} "${_errors}" PARENT_SCOPE)
endfunction()

function(desklab_check_layers)
  desklab_folder_layer_errors("${CMAKE_SOURCE_DIR}" _errors)

  get_target_property(_gui_sources desklab_gui SOURCES)
  set(_gui_headers)
  foreach(_src IN LISTS _gui_sources)
    if(_src MATCHES "\\.h$")
      file(RELATIVE_PATH _r "${CMAKE_SOURCE_DIR}" "${_src}")
      list(APPEND _gui_headers "${_r}")
    endif()
  endforeach()
  get_target_property(_core_sources desklab_core SOURCES)
  foreach(_src IN LISTS _core_sources)
    if(NOT _src MATCHES "\\.(h|cpp)$" OR NOT EXISTS "${_src}")
      continue()
    endif()
    file(RELATIVE_PATH _rel "${CMAKE_SOURCE_DIR}" "${_src}")
    _desklab_includes("${_src}" _incs)
    foreach(_inc IN LISTS _incs)
      if(_inc IN_LIST _gui_headers)
        list(APPEND _errors "${_rel} (core) includes the GUI header ${_inc}")
      elseif(_inc MATCHES "^Qt(Widgets|PrintSupport|Charts)/" OR _inc MATCHES "^Q(Widget|Dialog|MainWindow|Application|MessageBox|Printer|Chart[A-Za-z]*)$")
        list(APPEND _errors "${_rel} (core) includes ${_inc}")
      endif()
    endforeach()
  endforeach()

  if(_errors)
    list(JOIN _errors "\n  " _text)
    message(FATAL_ERROR "Includes that point up a layer:\n  ${_text}")
  endif()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE AND DEFINED LAYER_ROOT)
  desklab_folder_layer_errors("${LAYER_ROOT}" _script_errors)
  if(_script_errors)
    list(JOIN _script_errors "\n  " _script_text)
    message(FATAL_ERROR "Includes that point up a layer:\n  ${_script_text}")
  endif()
endif()
