# install_table.cmake - puts a boss table's default into the game's data/
# without overwriting what the edit mode saved there.
#
#   cmake -DDEFAULT=FILE -DTABLE=FILE -DINSTALLED=FILE -P install_table.cmake
#
# DEFAULT    the table as the repository or the content tool gives it now
# TABLE      the table the game reads and its edit mode's Save rewrites
# INSTALLED  the build's copy of the default it last put into TABLE
#
# The edit mode saves into the build's data/ and scripts/play.sh rebuilds on
# every start, so a table may only be replaced while it still holds, byte for
# byte, the default the build put there: then nobody tuned it. A saved table
# stays; when its default has changed since, one line names both files, so
# the new default can be merged by hand or taken by deleting the saved table.
foreach(arg DEFAULT TABLE INSTALLED)
  if(NOT ${arg})
    message(FATAL_ERROR "install_table.cmake: pass -D${arg}=FILE (see the script's opening comment)")
  endif()
endforeach()
if(NOT EXISTS "${DEFAULT}")
  message(FATAL_ERROR "install_table.cmake: the default ${DEFAULT} does not exist: build it first")
endif()

# True when both files exist and hold the same bytes.
function(same_bytes a b result)
  set(${result} FALSE PARENT_SCOPE)
  if(EXISTS "${a}" AND EXISTS "${b}")
    file(SHA256 "${a}" hash_a)
    file(SHA256 "${b}" hash_b)
    if(hash_a STREQUAL hash_b)
      set(${result} TRUE PARENT_SCOPE)
    endif()
  endif()
endfunction()

# Copies from to to, making to's folder first.
function(copy_bytes from to)
  get_filename_component(folder "${to}" DIRECTORY)
  file(MAKE_DIRECTORY "${folder}")
  file(COPY_FILE "${from}" "${to}")
endfunction()

same_bytes("${TABLE}" "${INSTALLED}" untouched)
same_bytes("${TABLE}" "${DEFAULT}" holds_default)
same_bytes("${INSTALLED}" "${DEFAULT}" default_unchanged)

if(NOT EXISTS "${TABLE}" OR untouched OR holds_default)
  # A fresh build, a table deleted to take the default, one nobody saved, or
  # one saved with the default's very bytes: it holds the default from now on.
  if(NOT holds_default)
    copy_bytes("${DEFAULT}" "${TABLE}")
  endif()
  if(NOT default_unchanged)
    copy_bytes("${DEFAULT}" "${INSTALLED}")
  endif()
elseif(NOT default_unchanged)
  message("Kept ${TABLE} as the game saved it; its default has changed since: ${DEFAULT}"
          " (delete the saved table to take the new default)")
  # A build folder made before the build kept its copy has a table that may
  # hold tuned values: it is taken as saved over today's default.
  if(NOT EXISTS "${INSTALLED}")
    copy_bytes("${DEFAULT}" "${INSTALLED}")
  endif()
endif()
