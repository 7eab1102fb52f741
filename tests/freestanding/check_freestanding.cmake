# Compiles each core source for 16-bit x86 without the C++ library.
string(REPLACE " " ";" sources "${SOURCES}")
if(sources STREQUAL "")
  message(FATAL_ERROR "no core sources registered")
endif()
set(count 0)
foreach(src ${sources})
  get_filename_component(name ${src} NAME_WE)
  execute_process(
    COMMAND ${COMPILER} -std=c++20 -m16 -march=i386 -mtune=i386 -mfpmath=387 -Os
            -ffreestanding -fno-exceptions -fno-rtti -fno-pic -fno-asynchronous-unwind-tables
            -fno-stack-protector -fno-threadsafe-statics -fcf-protection=none -nostdinc++
            -Wall -Wextra
            -I${SOURCE_ROOT}/tests/freestanding/include -I${SOURCE_ROOT}
            -c ${src} -o ${OUT}/${name}.o16
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${src} does not build freestanding:\n${out}${err}")
  endif()
  # Undefined symbols may only be the core's own or the platform's: no
  # C library, no C++ runtime (operator new, __cxa_*, memcpy is allowed as
  # the DOS build provides it).
  execute_process(COMMAND nm -u ${OUT}/${name}.o16 OUTPUT_VARIABLE undefined)
  string(REGEX MATCHALL "[^\n]+" lines "${undefined}")
  foreach(line ${lines})
    string(STRIP "${line}" line)
    string(REGEX REPLACE "^U " "" sym "${line}")
    if(sym MATCHES "^(_Zn|_Zd|__cxa_|__gxx_|_Unwind|__stack_chk|malloc|free|printf|puts|strlen|abort|__assert)")
      message(FATAL_ERROR "${src} needs the runtime: ${sym}")
    endif()
  endforeach()
  math(EXPR count "${count}+1")
endforeach()
message(STATUS "${count} core sources build freestanding")
