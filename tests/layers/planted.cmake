# Plants one stray include per rule in a small tree and checks that the layer check refuses
# each, and that the same tree without the stray include passes.
# Run: cmake -DCHECK=.../cmake/CheckLayers.cmake -DWORK=DIR -P planted.cmake

set(_cases
  "platform/db/Planted.cpp|platform/report/ReportBook.h"
  "platform/db/Planted.cpp|platform/ui/ModMsg.h"
  "platform/db/Planted.cpp|QWidget"
  "platform/report/Planted.cpp|platform/ui/DialogService.h"
  "platform/report/Planted.cpp|QtWidgets/QLabel"
  "platform/report/Planted.cpp|QPrinter"
  "platform/Planted.cpp|platform/db/Database.h"
  "platform/Planted.cpp|QDialog"
  "platform/Planted.cpp|resources/Anything.h"
  "platform/ui/Planted.cpp|results/ItemLists.h"
  "register/Planted.cpp|app/FormDesklab.h")
set(_allowed
  "platform/report/ReportPreview.cpp|platform/ui/ModMsg.h"
  "platform/report/ReportPreview.cpp|QPrinter"
  "platform/ui/Planted.cpp|QWidget"
  "platform/ui/Planted.cpp|platform/report/ReportBook.h"
  "platform/report/Planted.cpp|platform/ErrorText.h"
  "platform/db/Planted.cpp|platform/ErrorText.h"
  "results/Planted.cpp|platform/report/ReportBook.h")

function(_run_case entry expect_failure)
  string(REPLACE "|" ";" _parts "${entry}")
  list(GET _parts 0 _file)
  list(GET _parts 1 _include)
  file(REMOVE_RECURSE "${WORK}")
  file(WRITE "${WORK}/${_file}" "#include \"${_include}\"\n")
  execute_process(COMMAND "${CMAKE_COMMAND}" -DLAYER_ROOT=${WORK} -P "${CHECK}"
    RESULT_VARIABLE _rc OUTPUT_QUIET ERROR_VARIABLE _err)
  if(expect_failure AND _rc EQUAL 0)
    message(SEND_ERROR "The layer check let ${_file} include ${_include}")
  elseif(NOT expect_failure AND NOT _rc EQUAL 0)
    message(SEND_ERROR "The layer check refused ${_file} including ${_include}:\n${_err}")
  endif()
endfunction()

foreach(_case IN LISTS _cases)
  _run_case("${_case}" TRUE)
endforeach()
foreach(_case IN LISTS _allowed)
  _run_case("${_case}" FALSE)
endforeach()
file(REMOVE_RECURSE "${WORK}")
