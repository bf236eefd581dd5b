# The build's installing of a boss table, case by case, in a scratch folder:
# the default goes in only while the table holds the default installed last;
# a table the game saved stays, and a changed default is named in one line.
#
#   cmake -DSCRIPT=data/install_table.cmake -DSCRATCH=FOLDER -P table_install_test.cmake

# The files of one case: the default as the build has it now, the table in
# data/csv and the build's copy of what it installed last.
set(default ${SCRATCH}/source/BossStatus.csv)
set(table ${SCRATCH}/data/csv/BossStatus.csv)
set(installed ${SCRATCH}/table_defaults/installed/BossStatus.csv)

# The bytes of the cases: two defaults, one after the other, and a table the
# edit mode saved. A line end is a CR LF, as the game writes it.
set(old "HP\r\n150,10,20,30,15,0.5,20\r\n")
set(new "HP\r\n200,10,20,30,15,0.5,20\r\n")
set(saved "HP\r\n180,12,20,30,15,0.75,20\r\n")
set(saved_lf "HP\n150,10,20,30,15,0.5,20\n")   # the old default's values, other line ends

# case | table before | installed before | default | table after | installed after | reports
set(cases
  "fresh build: the default is installed|none|none|old|old|old|no"
  "unchanged default, untouched table: nothing changes|old|old|old|old|old|no"
  "table saved, default unchanged: kept, silent|saved|old|old|saved|old|no"
  "table saved, default changed: kept, one line|saved|old|new|saved|old|yes"
  "untouched table, default changed: the new default is installed|old|old|new|new|new|no"
  "table deleted to take the default: the default is installed|none|old|new|new|new|no"
  "table saved with the new default's bytes: it is the default now|new|old|new|new|new|no"
  "saved with other line ends only: saved, byte for byte|saved_lf|old|new|saved_lf|old|yes"
  "folder built before the copy was kept, default in place: adopted|old|none|old|old|old|no"
  "folder built before the copy was kept, table tuned: kept, one line|saved|none|old|saved|old|yes"
)

# Writes the named bytes to file, or removes file for "none".
function(put file bytes_name)
  file(REMOVE "${file}")
  if(NOT bytes_name STREQUAL "none")
    file(WRITE "${file}" "${${bytes_name}}")
  endif()
endfunction()

# What file holds: the name of the bytes it holds, "none" when it is missing.
function(holds file result)
  set(${result} none PARENT_SCOPE)
  if(EXISTS "${file}")
    file(READ "${file}" bytes HEX)   # a plain read drops the CRs
    set(${result} "<other: ${bytes}>" PARENT_SCOPE)
    foreach(name old new saved saved_lf)
      string(HEX "${${name}}" want)
      if(bytes STREQUAL want)
        set(${result} ${name} PARENT_SCOPE)
      endif()
    endforeach()
  endif()
endfunction()

set(failures 0)
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 name)
  list(GET fields 1 table_before)
  list(GET fields 2 installed_before)
  list(GET fields 3 default_now)
  list(GET fields 4 table_after)
  list(GET fields 5 installed_after)
  list(GET fields 6 reports)

  file(REMOVE_RECURSE "${SCRATCH}")
  put("${default}" ${default_now})
  put("${table}" ${table_before})
  put("${installed}" ${installed_before})
  execute_process(COMMAND ${CMAKE_COMMAND} -DDEFAULT=${default} -DTABLE=${table} -DINSTALLED=${installed}
                          -P ${SCRIPT}
                  RESULT_VARIABLE exit_code OUTPUT_VARIABLE out ERROR_VARIABLE out)

  set(wrong)
  if(NOT exit_code EQUAL 0)
    list(APPEND wrong "exit code ${exit_code}")
  endif()
  holds("${table}" table_now)
  if(NOT table_now STREQUAL table_after)
    list(APPEND wrong "the table holds ${table_now}, not ${table_after}")
  endif()
  holds("${installed}" installed_now)
  if(NOT installed_now STREQUAL installed_after)
    list(APPEND wrong "the installed copy holds ${installed_now}, not ${installed_after}")
  endif()
  string(STRIP "${out}" out)
  if(reports STREQUAL "no" AND NOT out STREQUAL "")
    list(APPEND wrong "it printed '${out}'")
  elseif(reports STREQUAL "yes")
    string(FIND "${out}" "\n" line_break)
    string(FIND "${out}" "${table}" names_table)
    string(FIND "${out}" "${default}" names_default)
    if(NOT line_break EQUAL -1 OR names_table EQUAL -1 OR names_default EQUAL -1)
      list(APPEND wrong "it printed '${out}', not one line naming ${table} and ${default}")
    endif()
  endif()

  if(wrong)
    math(EXPR failures "${failures} + 1")
    list(JOIN wrong "; " wrong)
    message("FAILED ${name}: ${wrong}")
  else()
    message("ok     ${name}")
  endif()
endforeach()
file(REMOVE_RECURSE "${SCRATCH}")
if(failures GREATER 0)
  message(FATAL_ERROR "${failures} case(s) failed")
endif()
