# Libraries with the device library's exports: the simulator and the tests' stand-ins for the
# adapter maker's library. Their export lists (.def files) are written here, from the contract
# in device/DeviceLibraryContract.h as tools/contract/device_operations.py reads it; nothing
# else names the operations or their ordinals.
include_guard(GLOBAL)

set(TELVARION_DEVICE_CONTRACT ${CMAKE_SOURCE_DIR}/device/DeviceLibraryContract.h)
set(TELVARION_DEVICE_OPERATIONS_SCRIPT ${CMAKE_SOURCE_DIR}/tools/contract/device_operations.py)
execute_process(COMMAND ${Python3_EXECUTABLE} ${TELVARION_DEVICE_OPERATIONS_SCRIPT} ${TELVARION_DEVICE_CONTRACT}
  OUTPUT_VARIABLE rows ERROR_VARIABLE error RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "The device library's contract cannot be read: ${error}")
endif()
# A change to the contract or its reader configures the build again.
set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${TELVARION_DEVICE_CONTRACT} ${TELVARION_DEVICE_OPERATIONS_SCRIPT})
string(STRIP "${rows}" rows)
string(REPLACE "\n" ";" rows "${rows}")
# Each row "NAME ORDINAL BINDING" as "NAME:ORDINAL:BINDING".
string(REPLACE " " ":" rows "${rows}")
set_property(GLOBAL PROPERTY TELVARION_DEVICE_OPERATION_ROWS "${rows}")

# telvarion_device_operations(VAR): the operations' names, in the contract's order.
function(telvarion_device_operations var)
  get_property(rows GLOBAL PROPERTY TELVARION_DEVICE_OPERATION_ROWS)
  set(names)
  foreach(row IN LISTS rows)
    string(REGEX REPLACE ":.*" "" name "${row}")
    list(APPEND names ${name})
  endforeach()
  set(${var} ${names} PARENT_SCOPE)
endfunction()

# telvarion_device_library(TARGET OBJECTS <object library> DIRECTORY <folder>
#                          [LIBRARIES <libraries>...] [WITHOUT <operation>] [EXTRA_EXPORTS <lines>...])
# A DLL named Telvarion.dll in DIRECTORY, made of the object library's code, that exports the
# contract's operations as the contract says, then EXTRA_EXPORTS (lines of a .def file).
# WITHOUT makes the library faulty in that one operation, in the way that tells the program's
# lookup from a careless one: an operation found by name is exported by its ordinal only (a
# lookup by ordinal would still find it), and an operation found by ordinal is exported by its
# name, at an ordinal 100 higher (a lookup by name would still find it).
function(telvarion_device_library target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "OBJECTS;DIRECTORY;WITHOUT" "LIBRARIES;EXTRA_EXPORTS")
  get_property(rows GLOBAL PROPERTY TELVARION_DEVICE_OPERATION_ROWS)
  set(def "; Written by cmake/DeviceLibrary.cmake from device/DeviceLibraryContract.h.\nLIBRARY Telvarion.dll\nEXPORTS\n")
  set(found FALSE)
  foreach(row IN LISTS rows)
    string(REPLACE ":" ";" row "${row}")
    list(GET row 0 name)
    list(GET row 1 ordinal)
    list(GET row 2 binding)
    if(name STREQUAL arg_WITHOUT)
      set(found TRUE)
      if(binding STREQUAL "name")
        string(APPEND def "    ${name} @${ordinal} NONAME\n")
      else()
        math(EXPR elsewhere "${ordinal} + 100")
        string(APPEND def "    ${name} @${elsewhere}\n")
      endif()
    elseif(binding STREQUAL "name")
      string(APPEND def "    ${name} @${ordinal}\n")
    else()
      string(APPEND def "    ${name} @${ordinal} NONAME\n")
    endif()
  endforeach()
  if(arg_WITHOUT AND NOT found)
    message(FATAL_ERROR "${target}: the contract has no operation ${arg_WITHOUT}")
  endif()
  foreach(line IN LISTS arg_EXTRA_EXPORTS)
    string(APPEND def "    ${line}\n")
  endforeach()
  set(def_file ${CMAKE_CURRENT_BINARY_DIR}/${target}.def)
  # Copied over only when it changed, so that configuring again relinks nothing.
  file(WRITE ${def_file}.new "${def}")
  configure_file(${def_file}.new ${def_file} COPYONLY)

  add_library(${target} SHARED $<TARGET_OBJECTS:${arg_OBJECTS}> ${def_file})
  set_target_properties(${target} PROPERTIES
    OUTPUT_NAME Telvarion
    PREFIX ""
    RUNTIME_OUTPUT_DIRECTORY ${arg_DIRECTORY}
    ARCHIVE_OUTPUT_DIRECTORY ${arg_DIRECTORY})
  target_link_libraries(${target} PRIVATE ${arg_LIBRARIES})
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    # The .def names the __stdcall operations without their "@n" decoration; this lets the
    # 32-bit linker match them to the decorated symbols silently, so the exports carry plain
    # names.
    target_link_options(${target} PRIVATE -Wl,--enable-stdcall-fixup)
  endif()
endfunction()
